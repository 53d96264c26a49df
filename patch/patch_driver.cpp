// The patch driver: the fixed order of a run's steps, its progress, and the two worker threads.
#include "patch/patch_job.h"

#include <string.h>

#include "common/version/log_rules.h"
#include "patch/descriptor_versions.h"
#include "patch/installed_suite.h"
#include "patch/language_res.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/product_registry.h"
#include "patch/run_context.h"
#include "patch/suite_processes.h"
#include "patch/system_queries.h"

namespace {

PauseHook pauseHook = nullptr;

void Pause(DWORD ms)
{
    if (pauseHook != nullptr) {
        pauseHook(ms);
    } else {
        Sleep(ms);
    }
}

// Whether a suite program runs that would hold the files a patch replaces.
bool SuiteRunsDuringRun()
{
    for (const char* program : {"Tavo_Office.exe", "Tavo_Calc.exe", "Tavo_Writer.exe", "Tavo_Impress.exe",
                                "Tavo_Pdf.exe", "Tavo_Convert.exe"}) {
        if (IsSuiteRunning(program)) return true;
    }
    return false;
}

// Whether one of the suite's document programs runs, whatever kind of pack this is.
bool DocumentProgramRuns()
{
    for (const char* program : {"Tavo_Office.exe", "Tavo_Calc.exe", "Tavo_Writer.exe", "Tavo_Impress.exe"}) {
        if (IsProcessRunning(program)) return true;
    }
    return false;
}

// "霁桐Office 资源包已成功安装，需重启霁桐Office才能使用多媒体功能。" in GBK.
constexpr char kRestartForMultimedia[] =
    "\xf6\xab\xcd\xa9Office \xd7\xca\xd4\xb4\xb0\xfc\xd2\xd1\xb3\xc9\xb9\xa6\xb0\xb2\xd7\xb0\xa3\xac\xd0\xe8\xd6"
    "\xd8\xc6\xf4\xf6\xab\xcd\xa9Office\xb2\xc5\xc4\xdc\xca\xb9\xd3\xc3\xb6\xe0\xc3\xbd\xcc\xe5\xb9\xa6\xc4\xdc"
    "\xa1\xa3";
// "霁桐Office 资源包已成功安装，需重启霁桐Office才能使用科教素材。" in GBK.
constexpr char kRestartForScienceImages[] =
    "\xf6\xab\xcd\xa9Office \xd7\xca\xd4\xb4\xb0\xfc\xd2\xd1\xb3\xc9\xb9\xa6\xb0\xb2\xd7\xb0\xa3\xac\xd0\xe8\xd6"
    "\xd8\xc6\xf4\xf6\xab\xcd\xa9Office\xb2\xc5\xc4\xdc\xca\xb9\xd3\xc3\xbf\xc6\xbd\xcc\xcb\xd8\xb2\xc4\xa1\xa3";

// The closing message of a confirmed run: a pack with media or science images that the running
// suite only picks up after a restart says so; every other pack thanks the user.
std::string ClosingMessage()
{
    if (FileExists(runContext.programFolder + "\\resource\\Lib\\Lib\\xuggler\\bin") && DocumentProgramRuns()) {
        return kRestartForMultimedia;
    }
    if (FileExists(runContext.programFolder + "\\resource\\ScienceEditorImages\\ScienceEditorImages") &&
        DocumentProgramRuns()) {
        return kRestartForScienceImages;
    }
    return LanguageText(401);
}

void StartSuite()
{
    std::string commandLine = "\"" + runContext.installDir + kSuiteMainProgram + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &process)) {
        ShowSystemError();
        return;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void EndDialog(HWND dialog)
{
    PostMessageA(dialog, WM_QUIT, 0, 0);
}

}  // namespace

void SetPauseHook(PauseHook hook)
{
    pauseHook = hook;
}

bool PatchJob::Apply(HWND dialog)
{
    progressWindow = dialog;
    WriteRunHeader();
    WriteLog(FromVersionText(runContext.installedVersion, GetNewVersion()));

    const bool installResources = resourceCount >= 1;
    if (installResources) ParseResourceSection();
    progress += 15;
    PostProgress(progress);
    Pause(200);

    if (ParseJarSection()) {
        // Putting packages into the suite's jar is not part of this build: a pack that asks for
        // it stops here, telling the user that the pack needs what this Patch cannot do, rather
        // than report an update it did not make.
        WriteLog("!!Jar package updates are not supported by this build of Patch.");
        ShowMessage(LanguageText(208), 208);
        return false;
    }
    progress += 15;
    PostProgress(progress);
    Pause(200);

    if (delFileCount > 0) {
        // Deletion lists are not part of this build either: stop before anything is replaced.
        WriteLog("!!Deletion lists are not supported by this build of Patch.");
        ShowMessage(LanguageText(208), 208);
        return false;
    }

    if (installResources) {
        // An unattended upgrade goes ahead even while the suite runs; files in use then make
        // their copies fail with their own messages.
        if (SuiteRunsDuringRun() && runContext.silentMode == 0) {
            ShowMessage(LanguageText(102), 102);
            return false;
        }
        if (!InstallResources()) return false;
    }
    progress += 15;
    PostProgress(progress);
    Pause(200);

    progress = 100;
    PostProgress(progress);
    Pause(200);

    const std::string newVersion = GetNewVersion();
    if (_stricmp(newVersion.c_str(), "0") != 0) {
        WriteProductValue(kVersionValue, newVersion);
        WriteProductValue(kJavaHomeValue, runContext.javaHome);
        SetUninstallVersion(newVersion);
    }
    return true;
}

DWORD WINAPI AutoPatchThread(LPVOID dialogWindow)
{
    const HWND dialog = *static_cast<HWND*>(dialogWindow);
    try {
        // A run the suite's updater asked for consumes its marker before anything changes; when
        // the marker is already gone, somebody else has acted on it.
        if (!runContext.autoMode && !RemoveUpgradeMarker()) {
            EndDialog(dialog);
            return 0;
        }
        auto job = std::make_unique<PatchJob>();
        if (job->Apply(dialog)) {
            Pause(500);
            runContext.instanceMutex.reset();
            if (runContext.resourcePackMode == 0) StartSuite();
        }
        EndDialog(dialog);
    } catch (...) {
        EndDialog(dialog);
    }
    return 0;
}

DWORD WINAPI ConfirmPatchThread(LPVOID dialogWindow)
{
    const HWND dialog = *static_cast<HWND*>(dialogWindow);
    try {
        // Once files are being replaced the run cannot be cancelled.
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        auto job = std::make_unique<PatchJob>();
        if (job->Apply(dialog)) ShowMessage(ClosingMessage(), 401);
        EndDialog(dialog);
    } catch (...) {
        EndDialog(dialog);
    }
    return 0;
}
