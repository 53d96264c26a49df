#include "patch/patch_app.h"

#include <winsock2.h>
#include <windows.h>

#include "common/ui/modal_dialog.h"
#include "patch/command_line.h"
#include "patch/confirm_dialog.h"
#include "patch/descriptor_versions.h"
#include "patch/installed_suite.h"
#include "patch/language_res.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/progress_dialog.h"
#include "patch/run_context.h"
#include "patch/suite_processes.h"
#include "patch/system_queries.h"

namespace {

constexpr char kInstanceMutexName[] = "PatchTVOffice";

// The suite's programs that hold the files a patch replaces, in the order start-up asks for them.
constexpr const char* kSuitePrograms[] = {"Tavo_Office.exe", "Tavo_Convert.exe", "Tavo_Calc.exe",
                                          "Tavo_Writer.exe", "Tavo_Impress.exe", "Tavo_Pdf.exe"};

// The colours of every dialog: a light blue-grey background and black text.
constexpr COLORREF kDialogBackground = RGB(232, 235, 243);
constexpr COLORREF kDialogText = RGB(0, 0, 0);

// The Windows version classes of NT 4 and older, 2000, XP and Server 2003: the only systems on
// which the rights are checked.
bool ChecksRights(int versionClass)
{
    return versionClass >= 4 && versionClass <= 7;
}

bool SuiteRuns()
{
    for (const char* program : kSuitePrograms) {
        if (IsSuiteRunning(program)) return true;
    }
    return false;
}

// Publishes the loaded texts as runContext.language for as long as start-up runs; the texts
// belong to start-up and go with it, so nothing may find them afterwards.
class PublishedLanguage {
public:
    explicit PublishedLanguage(const LanguageRes& language) { runContext.language = &language; }
    ~PublishedLanguage() { runContext.language = nullptr; }
    PublishedLanguage(const PublishedLanguage&) = delete;
    PublishedLanguage& operator=(const PublishedLanguage&) = delete;
};

StartupEnd Refuse(int code, StartupEnd end)
{
    ShowMessage(LanguageText(code), code);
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

bool BringFirstInstanceForward(const std::string& caption)
{
    // An empty caption would match any untitled window of another program.
    if (caption.empty()) return false;
    HWND first = FindWindowA(nullptr, caption.c_str());
    if (first == nullptr) return false;
    // Asked before the window is activated: activating it makes it its own last active pop-up.
    HWND popup = GetLastActivePopup(first);
    SetForegroundWindow(first);
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    if (popup != nullptr && popup != first) SetForegroundWindow(popup);
    return true;
}

StartupEnd PatchApp::InitInstance(const std::string& commandLine)
{
    const std::string arguments = ArgumentText(commandLine);
    const bool markerExists = FileExists(runContext.installDir + kUpgradeMarker);
    const RunModeChoice choice = SelectRunMode(arguments, markerExists);

    // Clean mode shows nothing, loads no texts, takes no mutex and writes no log header: the
    // rollback of the files earlier patches added is all it does.
    if (choice.mode == RunMode::Clean) return StartupEnd::CleanPending;

    runContext.silentMode = choice.silentMode;
    runContext.autoMode = choice.autoMode;

    // Without texts there is nothing to say to the user; the missing file is in the log. An
    // upgrade the suite's updater asked for cannot happen, so its marker goes too.
    LanguageRes language(ChooseLanguage());
    if (!language.Load()) {
        RemoveUpgradeMarker();
        return StartupEnd::NoLanguage;
    }
    PublishedLanguage published(language);

    runContext.instanceMutex.reset(CreateMutexA(nullptr, FALSE, kInstanceMutexName));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        BringFirstInstanceForward(language.caption());
        return StartupEnd::SecondInstance;
    }

    // Nothing in Patch uses sockets; the start-up has always required them, and a machine whose
    // network layer is broken is not one to patch.
    WindowsSockets sockets;
    if (!sockets.started()) return Refuse(201, StartupEnd::NoWindowsSockets);

    runContext.resourcePackMode = GetNewVersion() == "0" ? 1 : 0;

    // A running suite holds the files a patch replaces; resource packs install beside it
    // (IsSuiteRunning answers no for them).
    if (SuiteRuns()) return Refuse(102, StartupEnd::SuiteRunning);

    if (runContext.installDir.empty() || runContext.installedVersion.empty()) {
        return Refuse(202, StartupEnd::SuiteNotInstalled);
    }

    // The version gate (whether this patch fits the installed release and a Java runtime is
    // there) and the free-space check join here, in this order, once they are built.

    if (ChecksRights(GetWindowsVersionClass()) && !HasInstallRights()) {
        return Refuse(106, StartupEnd::NoInstallRights);
    }

    SetDialogColours(kDialogBackground, kDialogText);
    INT_PTR shown = 0;
    if (runContext.silentMode == 0) {
        ConfirmDialog dialog;
        shown = dialog.DoModal();
    } else {
        ProgressDialog dialog;
        shown = dialog.DoModal();
    }
    if (shown == ModalDialog::kNotCreated) return StartupEnd::NoDialog;
    if (shown == IDABORT) {
        WriteLog("!!The patch thread could not be started.");
        return StartupEnd::NoWorker;
    }
    return StartupEnd::DialogEnded;
}
