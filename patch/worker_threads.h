#pragma once
// The worker threads of Patch's two dialogs. Each runs one PatchJob, reports the outcome in its
// own way, and ends its dialog by posting WM_QUIT to the dialog's window. A worker touches its
// dialog only by posting to it (and by disabling the confirmation dialog's buttons).

#include <windows.h>

#include "common/win/unique_resource.h"

struct RunContext;

// What a worker is handed, through the address of this record as its only parameter. The dialog
// that starts the worker fills `dialog` with its window first; the record outlives the worker,
// because the dialog's modal run waits for the worker to end. The worker writes only `exitCode`
// and, after a successful unattended run, closes `*instanceMutex`.
struct PatchWork {
    PatchWork(const RunContext& run, UniqueHandle* mutex) : context(run), instanceMutex(mutex) {}

    const RunContext& context;
    UniqueHandle* instanceMutex;  // the single-instance mutex; null for confirmed runs
    HWND dialog = nullptr;
    int exitCode = 0;             // the process's exit code when the run decided it (PatchJob::exitCode)
};

// Unattended runs: a run the upgrade marker asked for consumes the marker first (and ends without
// patching when it is gone); no success box; after success the single-instance mutex is let go
// and, for a version upgrade, the suite is started again.
DWORD WINAPI AutoPatchThread(LPVOID work);

// Confirmed runs: disables OK, Cancel and Close, runs the job, shows the closing message.
DWORD WINAPI ConfirmPatchThread(LPVOID work);
