#pragma once
// One patch run: the descriptor patch.ini of the pack folder, the counts read from it, the work
// lists the parse steps fill, and the progress shown so far. Created and used by the worker
// thread only; every step of the run is one of its operations, one file per step group:
// patch_job.cpp the driver (Apply) and the progress, resource_install.cpp and resource_copy.cpp
// the [resource] entries, jar_packages.cpp the [jar] and [package] entries, deletion_list.cpp the
// [delfile] entries, unpatch_record.cpp the rollback record, desktop_integration.cpp the steps
// that adjust the suite's surroundings.

#include <windows.h>

#include <set>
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

    // Runs the steps of the patch in their fixed order, posting progress to `dialog`: the log
    // header, the resource, jar and deletion entries, the deletions, the resources, the jar
    // packages, the product version values, the desktop steps, the rollback record and the icon
    // refresh. True when every step succeeded; false at the first that failed, which has shown its
    // message and written its log line. Nothing done before a failure is undone.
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

    // --- jar_packages.cpp ---
    // Builds one jar tool argument fragment per [package] entry 1 .. count:
    // " -C \"<programFolder>\" \"<name>\"". False, with "Get jar package name from ini file
    // failed!" in the log, at the first entry that is missing; the driver then stops the run with
    // message 208 before any file is touched.
    bool BuildPackageArgs();

    // Unpacks the patch jar into the pack folder and puts every package into the suite's main
    // jar, posting progress (20 after the unpacking, then an equal share of the rest per
    // package). The packages go into a copy of Tavo_Office.jar beside it, and the copy replaces
    // the main jar only when every tool run succeeded, so the suite's jar is wholly old or wholly
    // new. False, after its message, when the patch jar is missing (205), a tool cannot be started
    // or fails (209), or the suite was started between two packages in a confirmed run (102).
    bool UpdateJarPackages();

    // --- deletion_list.cpp ---
    // Turns the [delfile] entries 1 .. delfile_num (bounded by the entries present; a larger count
    // is logged once) into expanded paths of deleteList(). A missing entry is logged by its key
    // name and skipped, and so is, with its reason, an entry that is no absolute path, holds a
    // ".." component or a wildcard, names a drive or share root, or is or holds a folder that must
    // stay (the suite's, the Windows, system and fonts folders, the Java runtime, the pack's own).
    void ParseDelFileSection();

    // Deletes every path of deleteList(): a folder with all it holds (links removed as links), a
    // file after its attributes are cleared. A file that cannot be deleted is logged and skipped;
    // nothing here stops the run.
    void DeleteListedFiles();

    // --- unpatch_record.cpp ---
    // Appends this run's newFiles() to the rollback record installDir\System\unpatch.ini as one
    // commented block and raises its file_count. The new record is built in memory and saved
    // through a temporary file renamed over the old one, so the record is never torn. False when
    // nothing could be recorded (a read-only or unwritable record); the run still succeeds.
    bool WriteUnpatchRecord();

    // --- desktop_integration.cpp ---
    // Renews the document links, deletes the suite's caches and the science image index, and adds
    // the media library to the machine's search path, each when the payload asks for it. Nothing
    // here stops the run.
    void UpdateDesktopIntegration();
    // Runs the suite's document-link tool for the link groups that are on; false when the payload
    // brings no new tool or a run of the tool could not be started.
    bool RelinkDocumentTypes();
    // Deletes the suite's index and font caches below the all-users application data folder,
    // logging each attempt.
    void DeleteSuiteCaches();
    // Deletes the science editor's image index files when the payload brings new images.
    void ResetScienceImageIndex();
    // Adds the suite's media library folder to the machine's search path ("Path") when the payload
    // brings the library and the path does not hold it yet; a value of any length is kept whole.
    void AddMediaLibraryToPath();
    // Makes the shell reload file icons when the payload brings new ones: the icon size is
    // raised by one and put back, with a settings broadcast each time, then the file associations
    // are announced as changed. The size ends as it was found; an absent size stays absent.
    void RefreshShellIcons();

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
    const std::vector<std::string>& packageArgs() const { return packageArgs_; }
    const std::vector<std::string>& deleteList() const { return deleteList_; }
    int progress() const { return progress_; }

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

    // Removes, once per run and folder, the temporaries that killed runs left in `folder`.
    void SweepLeftovers(const std::string& folder);

    // --- jar_packages.cpp: private steps ---
    // Unpacks the patch jar programFolder\resource\<jarName> into programFolder (made the current
    // folder, which it stays) with " xf ". False after message 205 when the patch jar is missing,
    // after the system's error box when the tool cannot be started, and after message 209 when the
    // tool fails; the run's exit code is then 205 or 209.
    bool ExtractPatchJar();

    // Puts the package of one packageArgs entry (`fragment`) into the copy jarCopy_ of the suite's
    // jar with " uf ". False after the system's error box when the tool cannot be started, and
    // after message 209 when it fails; the run's exit code is then 209.
    bool UpdateSuiteJar(const std::string& fragment);

    // Runs the jar tool with `parameters`, hidden, and waits for it without a time limit. True when
    // it ran and ended with exit code 0; the caller logs the success. A tool that cannot be started
    // has shown the system's error box, been logged "!!Excute %s %s failed!" and made the exit
    // code 209; one that failed has been logged with its exit code and shown message 209.
    bool RunJarTool(const std::string& parameters);

    // Copies installDir\Tavo_Office.jar to a new file beside it (Tavo_Office.jar.~tvp<process>-<n>)
    // and names it in jarCopy_, after removing the copies that runs killed in the middle of this
    // step left (those of processes that have ended). False, logged, when no copy could be made;
    // jarCopy_ then names nothing.
    bool CopySuiteJar();

    // Moves jarCopy_ over installDir\Tavo_Office.jar in one rename on the install folder's volume,
    // replacing a read-only jar too. False, logged, when the jar could not be replaced; it is then
    // as it was.
    bool ReplaceSuiteJar();

    // The copy of the suite's jar the packages go into while the jar step runs; empty otherwise.
    std::string jarCopy_;

    // --- unpatch_record.cpp: private steps ---

    // --- desktop_integration.cpp: private steps ---
    // Runs the suite's link tool installDir\System\Misc.exe once per option of `options` (`count`
    // of them), in order, each waited for; its exit code is not looked at. False at the first run
    // that cannot be started: the later options are not tried.
    bool RunLinkTool(const char* const* options, size_t count);

    const RunContext& context_;
    IniFile patchIni_;                       // the descriptor
    std::vector<std::string> resourceList_;  // source, target, source, target ...
    std::vector<std::string> newFiles_;      // files that did not exist before their copy
    std::vector<std::string> packageArgs_;   // jar tool argument fragments, one per package
    std::vector<std::string> deleteList_;    // expanded paths to delete
    std::set<std::string> sweptFolders_;     // folders already rid of leftover temporaries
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
