#pragma once
// One patch run: the descriptor patch.ini of the pack folder, the counts read from it, the work
// lists the parse steps fill, and the progress shown so far. Created and used by the worker
// thread only; every step of the run is one of its operations.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/ini/ini_file.h"
#include "common/win/unique_resource.h"

// The progress message the worker posts to its dialog: wParam the percentage 0 to 100.
inline constexpr UINT kProgressMessage = WM_USER + 100;

class PatchJob {
public:
    // Reads the counts of programFolder\patch.ini ([resource] resource_num, [package] count,
    // [delfile] delfile_num); a missing descriptor gives 0 everywhere. Never fails.
    PatchJob();
    virtual ~PatchJob();
    PatchJob(const PatchJob&) = delete;
    PatchJob& operator=(const PatchJob&) = delete;

    // Runs the steps of the patch in their fixed order, posting progress to `dialog`. True when
    // every step succeeded; false at the first that failed, which has shown its message and
    // written its log line. Nothing done before a failure is undone. Jar packages and deletion
    // lists are not in this build: a pack that asks for them stops with message 208 before
    // anything is changed; the desktop steps and the rollback record are not made.
    bool Apply(HWND dialog);

    int ResourceCount() const { return resourceCount; }

    // Posts the progress message with `percent` to progressWindow (never sends: the worker must
    // not wait for the dialog).
    void PostProgress(int percent);

    // Reads [jar] name and finds the jar tool (below javaHome, else in the pack folder). False
    // when no jar is named ("Parse jar section." logged) or no tool is found ("jar.exe not found"
    // logged, message 205 shown); the run then has no jar steps.
    bool ParseJarSection();

    // Turns the [resource] entries into source and target pairs in resourceList; an incomplete
    // entry is logged and skipped. Always true.
    bool ParseResourceSection();

    // Copies every pair of resourceList into place. False at the first entry that is missing
    // (message 205) or fails to copy (message 209); the entries before it stay installed.
    bool InstallResources();

    // Copies every file below `folder` to the same path relative to currentSource below
    // `targetRoot`, depth first. A failure clears copyOk and stops the walk, except below the
    // font folders (FontsDefault, FontsOthers), where a font that cannot be replaced is skipped.
    void CopyResourceTree(const std::string& folder, const std::string& targetRoot);

    // Puts `source` in place as `target`: creates missing folders, records a new target in
    // newFiles, expands a ".pack.gz" source into a ".jar" target with the suite's unpack tool.
    // A replaced file is copied beside the target first and then moved over it, so a failed
    // copy (a full disk, a read error) leaves the old file whole. False, with
    // "Do patch file: %s to %s failed!" in the log, when the file is not in place.
    bool InstallResourceFile(const std::string& source, std::string target);

    // The fields of the run, in the order the descriptor's builder documents them.
    std::vector<std::string> packageArgs;   // jar tool arguments, one per package
    std::vector<std::string> resourceList;  // source, target, source, target ...
    std::vector<std::string> newFiles;      // files that did not exist before their copy
    std::vector<std::string> deleteList;    // expanded paths to delete
    std::unique_ptr<IniFile> patchIni;      // the descriptor
    UniqueHandle unpatchFile;               // the rollback record while it is created
    int unpatchCount = 0;
    int resourceCount = 0;
    int delFileCount = 0;
    int packageCount = 0;
    std::string currentSource;  // the resource being installed
    std::string currentTarget;
    std::string jarName;
    std::string jarTool;        // full path of the jar tool, in double quotes
    HWND progressWindow = nullptr;
    int progress = 0;
    bool copyOk = true;         // status of the resource copy in progress
};

// The worker threads of the two dialogs. Each receives the address of its dialog's window
// variable, runs one PatchJob and ends the dialog by posting WM_QUIT to it.
// Unattended runs: no success box; after success the single-instance mutex is released and,
// for a version upgrade, the suite is started again.
DWORD WINAPI AutoPatchThread(LPVOID dialogWindow);
// Confirmed runs: disables OK, Cancel and Close, runs the job, shows the closing message.
DWORD WINAPI ConfirmPatchThread(LPVOID dialogWindow);

// Waits `ms` milliseconds between the driver's steps; tests may make the pauses instant.
using PauseHook = void (*)(DWORD ms);
void SetPauseHook(PauseHook hook);
