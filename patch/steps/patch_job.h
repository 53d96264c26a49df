#pragma once
// One patch run: the descriptor patch.ini of the pack folder, the counts read from it, the work
// lists the parse steps fill, and the progress shown so far. Created and used by the worker
// thread only; every step of the run is one of its operations, one file per step group:
// patch_job.cpp the driver (Apply) and the progress, resource_install.cpp and resource_copy.cpp
// the [resource] entries, jar_packages.cpp the [jar] entry.

#include <windows.h>

#include <string>
#include <vector>

#include "common/ini/ini_file.h"

struct RunContext;

// The progress message the worker posts to its dialog: wParam the percentage 0 to 100.
inline constexpr UINT kProgressMessage = WM_USER + 100;

class PatchJob {
public:
    // Reads the counts of the run's programFolder\patch.ini ([resource] resource_num, [package]
    // count, [delfile] delfile_num); a missing descriptor gives 0 everywhere. Never fails. The
    // job reads `context` for as long as it lives.
    explicit PatchJob(const RunContext& context);
    ~PatchJob();
    PatchJob(const PatchJob&) = delete;
    PatchJob& operator=(const PatchJob&) = delete;

    // Runs the steps of the patch in their fixed order, posting progress to `dialog`. True when
    // every step succeeded; false at the first that failed, which has shown its message and
    // written its log line. Nothing done before a failure is undone. Jar packages and deletion
    // lists are not in this build: a pack that asks for them stops with message 208 before
    // anything is changed; the desktop steps and the rollback record are not made.
    bool Apply(HWND dialog);

    // Turns the [resource] entries into source and target pairs of resourceList(). Only the
    // entries up to the highest one present are read, whatever resource_num says (a larger count
    // is logged); an incomplete entry, a resource that leaves the pack's resource folder and a
    // target that is no absolute path without ".." are logged and skipped. False only when a
    // target names WINSYSTEMDIR and the system cannot name that folder (its box is shown): the
    // run must stop then.
    bool ParseResourceSection();

    // Copies every pair of resourceList() into place. False at the first entry whose source is
    // not exactly there (message 205) or that fails to copy (message 209); the entries before it
    // stay installed.
    bool InstallResources();

    // Reads [jar] name and finds the jar tool (below javaHome, else in the pack folder). False
    // when no jar is named ("Parse jar section." logged) or no tool is found ("jar.exe not found"
    // logged, message 205 shown); the run then has no jar steps.
    bool ParseJarSection();

    // The exit code the process ends with: 0 after a run that succeeded, the code of the
    // message that stopped a failed run (102, 205, 208, 209), or 10 when the run stopped because
    // the system could not name its system folder.
    int exitCode() const { return exitCode_; }

    // The exit code of a run stopped for want of the system folder.
    static constexpr int kNoSystemFolderExit = 10;

    // What the descriptor and the steps so far have gathered.
    int ResourceCount() const { return resourceCount_; }
    const std::vector<std::string>& resourceList() const { return resourceList_; }
    const std::vector<std::string>& newFiles() const { return newFiles_; }

private:
    // Shows message `code`, makes it the run's exit code and answers false: how a step stops
    // the run.
    bool Stop(int code);

    // Posts the progress message with `percent` to progressWindow (never sends: the worker must
    // not wait for the dialog).
    void PostProgress(int percent);
    // Raises the progress by `step`, posts it and pauses 200 ms, as the driver does between steps.
    void Advance(int step);

    // Copies every file below `folder` to the same path relative to `sourceRoot` below
    // `targetRoot`, depth first. False at the first file that cannot be put in place, except in
    // a font folder (`fontFolder`), where a font that cannot be replaced is skipped.
    bool CopyResourceTree(const std::string& folder, const std::string& sourceRoot, const std::string& targetRoot,
                          bool fontFolder);

    // Puts `source` in place as `target`: creates missing folders, records a new target in
    // newFiles, expands a ".pack.gz" source into a ".jar" target with the suite's unpack tool.
    // A replaced file is copied beside the target first and then moved over it, so a failed
    // copy (a full disk, a read error) leaves the old file whole. False, with
    // "Do patch file: %s to %s failed!" in the log, when the file is not in place.
    bool InstallResourceFile(const std::string& source, std::string target);

    const RunContext& context_;
    IniFile patchIni_;                       // the descriptor
    std::vector<std::string> resourceList_;  // source, target, source, target ...
    std::vector<std::string> newFiles_;      // files that did not exist before their copy
    int resourceCount_ = 0;
    int delFileCount_ = 0;
    int packageCount_ = 0;
    std::string jarName_;
    std::string jarTool_;                    // full path of the jar tool, in double quotes
    HWND progressWindow_ = nullptr;
    int progress_ = 0;
    int exitCode_ = 0;
};

// Waits `ms` milliseconds: the pauses between the driver's steps and before the suite is started
// again are part of what the user sees.
void RunPause(DWORD ms);

// Tests may make the pauses instant: the hook then takes each pause instead. Answers the hook
// that was set before (null: the system's Sleep), so a test can put it back. Set by a test's own
// thread before a run starts.
using PauseHook = void (*)(DWORD ms);
PauseHook SetPauseHook(PauseHook hook);
