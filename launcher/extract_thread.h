#pragma once
// The launcher's worker: writes the payload, has the extractor unpack the archive into the
// working folder and hands over to Patch through RUNDLL32 and the cleanup library. It reaches the
// dialog only by posting messages (progress 15, 30, 60 and 100, then WM_QUIT); how it ended is
// left in its work record for the start-up routine, which reads it after the dialog has closed
// (the dialog returns only once the worker has ended).

#include <windows.h>

#include <string>

#include "common/win/unique_resource.h"

struct LaunchContext;

// The progress message the worker posts to the dialog: the percentage in wParam, 0 in lParam.
inline constexpr UINT kProgressMessage = WM_USER + 100;

// How a run of the worker ended.
enum class ExtractOutcome {
    NotRun,               // the worker never ran
    HandedOff,            // the payload is unpacked and the hand-off start was attempted
    ExtractorNotStarted,  // the extractor could not be started: logged, marker removed
    UnpackFailed,         // a payload write failed or the extractor ended with a code other than
                          // 0: logged, marker, working folder and library removed; the user is
                          // to be told
};

// What the worker is given and leaves behind. `dialog` is set before the worker starts.
struct ExtractWork {
    explicit ExtractWork(const LaunchContext& context) : launchContext(context) {}

    const LaunchContext& launchContext;
    HMODULE module = nullptr;  // the module that carries the payload resources; null: the program
    HWND dialog = nullptr;     // the dialog the worker posts to
    ExtractOutcome outcome = ExtractOutcome::NotRun;
};

// The worker's thread procedure, `parameter` an ExtractWork. Runs ExtractAndHandOff, then posts
// WM_QUIT to the dialog and ends with code 0.
DWORD WINAPI ExtractThread(void* parameter);

// Writes resource 129 as workFolder\patch.rar, 131 as tempFolder\Tidy.dll and 148 as
// workFolder\UnRAR.exe, has the extractor unpack the archive into workFolder, deletes the archive
// and starts RUNDLL32.exe with the library, MagicDel and Patch's command; the launcher does not
// wait for it. Every write and the extractor's exit code are checked: on a failure Patch is not
// started on a partial payload.
ExtractOutcome ExtractAndHandOff(ExtractWork& work);

// The result of one extractor run.
struct ExtractorRun {
    bool started = false;  // the extractor process could be started (it has then ended)
    DWORD exitCode = 0;    // its exit code once it has ended
};

// Makes `destinationFolder` the process's current folder (for good: the hand-off inherits it),
// then runs `extractorPath` with " x " on `archivePath` into `destinationFolder`, without a
// console window, and waits for it without a time limit.
ExtractorRun RunExtractor(const std::string& extractorPath, const std::string& archivePath,
                          const std::string& destinationFolder);

// Starts the hand-off command line (no handle inheritance, no start-up feedback cursor, the
// launcher's current folder) and answers the started process's owner, not waited for; empty
// when it could not be started.
UniqueProcessInformation StartHandOff(const std::string& commandLine);
