#include "patch/worker_threads.h"

#include <memory>
#include <string>

#include "common/suite/installed_suite.h"
#include "common/win/file_tree.h"
#include "common/win/processes.h"
#include "patch/messages.h"
#include "patch/run_context.h"
#include "patch/steps/patch_job.h"
#include "patch/suite_processes.h"

namespace {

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
std::string ClosingMessage(const RunContext& context)
{
    if (FileExists(context.programFolder + "\\resource\\Lib\\Lib\\xuggler\\bin") && DocumentProgramRuns()) {
        return kRestartForMultimedia;
    }
    if (FileExists(context.programFolder + "\\resource\\ScienceEditorImages\\ScienceEditorImages") &&
        DocumentProgramRuns()) {
        return kRestartForScienceImages;
    }
    return context.Text(401);
}

// Starts the suite's main program without waiting for it; a failed start shows the system's text.
void StartSuite(const RunContext& context)
{
    const UniqueProcessInformation suite = StartProcess("\"" + context.installDir + kSuiteMainProgram + "\"");
    if (!suite) ShowSystemError();
}

// Ends the dialog's modal loop: the loop stops on a posted WM_QUIT.
void PostQuitToDialog(HWND dialog)
{
    PostMessageA(dialog, WM_QUIT, 0, 0);
}

}  // namespace

DWORD WINAPI AutoPatchThread(LPVOID parameter)
{
    PatchWork& work = *static_cast<PatchWork*>(parameter);
    const RunContext& context = work.context;
    try {
        // A run the suite's updater asked for consumes its marker before anything changes; when
        // the marker is already gone, somebody else has acted on it.
        if (!context.autoMode && !RemoveUpgradeMarker(context)) {
            PostQuitToDialog(work.dialog);
            return 0;
        }
        auto job = std::make_unique<PatchJob>(context);
        if (job->Apply(work.dialog)) {
            RunPause(500);
            if (work.instanceMutex != nullptr) work.instanceMutex->reset();
            if (context.resourcePackMode == 0) StartSuite(context);
        }
        work.exitCode = job->exitCode();
        PostQuitToDialog(work.dialog);
    } catch (...) {
        PostQuitToDialog(work.dialog);
    }
    return 0;
}

DWORD WINAPI ConfirmPatchThread(LPVOID parameter)
{
    PatchWork& work = *static_cast<PatchWork*>(parameter);
    const RunContext& context = work.context;
    try {
        // Once files are being replaced the run cannot be cancelled.
        EnableWindow(GetDlgItem(work.dialog, IDOK), FALSE);
        EnableWindow(GetDlgItem(work.dialog, IDCANCEL), FALSE);
        EnableMenuItem(GetSystemMenu(work.dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        auto job = std::make_unique<PatchJob>(context);
        if (job->Apply(work.dialog)) ShowMessage(context, ClosingMessage(context), 401);
        work.exitCode = job->exitCode();
        PostQuitToDialog(work.dialog);
    } catch (...) {
        PostQuitToDialog(work.dialog);
    }
    return 0;
}
