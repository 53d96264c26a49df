#include "patch/patch_app.h"

#include <winsock2.h>
#include <windows.h>

#include "common/suite/installed_suite.h"
#include "common/ui/modal_dialog.h"
#include "common/win/file_tree.h"
#include "common/win/single_instance.h"
#include "common/win/windows_version_query.h"
#include "patch/command_line.h"
#include "common/win/ansi.h"
#include "patch/descriptor_rules.h"
#include "patch/descriptor_versions.h"
#include "patch/descriptor_work.h"
#include "patch/language_res.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/preflight.h"
#include "patch/suite_processes.h"
#include "patch/system_queries.h"
#include "patch/ui/confirm_dialog.h"
#include "patch/ui/progress_dialog.h"
#include "patch/unpatch_record.h"
#include "patch/worker_threads.h"

namespace {

constexpr char kInstanceMutexName[] = "PatchTVOffice";

// The colours of every dialog: a light blue-grey background and black text.
constexpr COLORREF kDialogBackground = RGB(232, 235, 243);
constexpr COLORREF kDialogText = RGB(0, 0, 0);

// The Windows version classes of NT 4 and older, 2000, XP and Server 2003: the only systems on
// which the rights are checked.
bool ChecksRights(int versionClass)
{
    return versionClass >= 4 && versionClass <= 7;
}

// Makes the loaded texts the run's for as long as start-up runs; the texts belong to start-up
// and go with it, so nothing may find them afterwards.
class PublishedLanguage {
public:
    PublishedLanguage(RunContext& context, const LanguageRes& language) : context_(context)
    {
        context_.language = &language;
    }
    ~PublishedLanguage() { context_.language = nullptr; }
    PublishedLanguage(const PublishedLanguage&) = delete;
    PublishedLanguage& operator=(const PublishedLanguage&) = delete;

private:
    RunContext& context_;
};

// The suite's folder as a registration must name it: an absolute path without ".." to a folder
// that exists.
bool IsSuiteFolder(const std::string& installDir)
{
    if (!IsAbsoluteWithoutParentStep(installDir, IsAnsiLeadByte)) return false;
    // A drive root is asked for as "C:\": "C:" alone is the drive's current folder.
    const std::string folder = installDir.size() == 2 ? installDir + "\\" : installDir;
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

StartupEnd Refuse(const RunContext& context, int code, StartupEnd end)
{
    ShowMessage(context, code);
    return end;
}

}  // namespace

WindowsSockets::WindowsSockets()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) return;
    if (data.wVersion != MAKEWORD(1, 1)) {
        WSACleanup();
        return;
    }
    started_ = true;
}

WindowsSockets::~WindowsSockets()
{
    if (started_) WSACleanup();
}

PatchApp::PatchApp(RunContext context) : context_(std::move(context)) {}

StartupEnd PatchApp::InitInstance(const std::string& commandLine)
{
    const std::string arguments = ArgumentText(commandLine);
    const bool markerExists = FileExists(context_.installDir + kUpgradeMarker);
    const RunModeChoice choice = SelectRunMode(arguments, markerExists);

    // Clean mode shows nothing, loads no texts, takes no mutex and writes no log header: the
    // rollback of the files earlier patches added is all it does.
    if (choice.mode == RunMode::Clean) {
        RunCleanMode(context_);
        return StartupEnd::Cleaned;
    }

    context_.silentMode = choice.silentMode;
    context_.autoMode = choice.autoMode;

    // Without texts there is nothing to say to the user; the missing file is in the log. An
    // upgrade the suite's updater asked for cannot happen, so its marker goes too.
    LanguageRes language(ChooseLanguage(context_));
    if (!language.Load(context_)) {
        RemoveUpgradeMarker(context_);
        return StartupEnd::NoLanguage;
    }
    PublishedLanguage published(context_, language);

    bool firstInstance = true;
    context_.instanceMutex = CreateInstanceMutex(kInstanceMutexName, firstInstance);
    if (!firstInstance) {
        BringFirstInstanceForward(language.caption());
        return StartupEnd::SecondInstance;
    }

    // Nothing in Patch uses sockets; the start-up has always required them, and a machine whose
    // network layer is broken is not one to patch.
    WindowsSockets sockets;
    if (!sockets.started()) return Refuse(context_, 201, StartupEnd::NoWindowsSockets);

    context_.resourcePackMode = GetNewVersion(context_) == "0" ? 1 : 0;

    // A running suite holds the files a patch replaces; resource packs install beside it
    // (IsSuiteRunning answers no for them).
    if (SuiteRuns(context_)) return Refuse(context_, 102, StartupEnd::SuiteRunning);

    // A registered folder that is not an absolute path, or that is not there, is a damaged
    // registration: nothing may be created in its place.
    if (context_.installedVersion.empty() || !IsSuiteFolder(context_.installDir)) {
        return Refuse(context_, 202, StartupEnd::SuiteNotInstalled);
    }

    // A pack that would change nothing must not end with the success message.
    switch (CheckDescriptorWork(context_)) {
    case DescriptorWork::Some:
        break;
    case DescriptorWork::None:
        WriteLog(context_, "!!The descriptor " + DescriptorPath(context_) +
                               " is missing or gives the run nothing to do.");
        return Refuse(context_, 208, StartupEnd::DescriptorWithoutWork);
    case DescriptorWork::NoSystemFolder:
        return StartupEnd::NoSystemFolder;
    }

    // Whether this patch fits the installed release and a Java runtime is there, then whether the
    // disks have room; each shows its own message.
    CheckRefusal refusal;
    if (!CheckVersionGate(context_, refusal)) return static_cast<StartupEnd>(refusal.message);
    if (!CheckDiskSpace(context_, refusal)) {
        return refusal.message != 0 ? static_cast<StartupEnd>(refusal.message) : StartupEnd::NoFreeSpaceAnswer;
    }

    if (ChecksRights(GetWindowsVersionClass()) && !HasInstallRights()) {
        return Refuse(context_, 106, StartupEnd::NoInstallRights);
    }

    SetDialogColours(kDialogBackground, kDialogText);
    INT_PTR shown = 0;
    // Only the unattended worker lets go of the mutex, after a successful run.
    PatchWork work(context_, context_.silentMode == 0 ? nullptr : &context_.instanceMutex);
    if (context_.silentMode == 0) {
        ConfirmDialog dialog(work);
        shown = dialog.DoModal();
    } else {
        ProgressDialog dialog(work);
        shown = dialog.DoModal();
    }
    if (shown == ModalDialog::kNotCreated) return StartupEnd::NoDialog;
    if (shown == IDABORT) {
        WriteLog(context_, "!!The patch thread could not be started.");
        return StartupEnd::NoWorker;
    }
    if (shown == IDCANCEL) return StartupEnd::Cancelled;
    return static_cast<StartupEnd>(work.exitCode);
}
