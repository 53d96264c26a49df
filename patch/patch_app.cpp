#include "patch/patch_app.h"

#include <winsock2.h>
#include <windows.h>

#include "patch/command_line.h"
#include "patch/descriptor_versions.h"
#include "patch/installed_suite.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

namespace {

constexpr char kInstanceMutexName[] = "PatchTVOffice";

StartupEnd PendingEnd(RunMode mode)
{
    switch (mode) {
    case RunMode::Clean: return StartupEnd::CleanPending;
    case RunMode::Unattended: return StartupEnd::UnattendedPending;
    case RunMode::Confirm: break;
    }
    return StartupEnd::ConfirmPending;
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

    // Clean mode shows nothing, takes no mutex and writes no log header: the rollback of the
    // files earlier patches added is all it does.
    if (choice.mode == RunMode::Clean) return StartupEnd::CleanPending;

    runContext.silentMode = choice.silentMode;
    runContext.autoMode = choice.autoMode;

    // The caption of the language texts names the first instance's window; it is empty until
    // the texts are loaded.
    std::string caption;

    runContext.instanceMutex.reset(CreateMutexA(nullptr, FALSE, kInstanceMutexName));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        BringFirstInstanceForward(caption);
        return StartupEnd::SecondInstance;
    }

    // Nothing in Patch uses sockets; the start-up has always required them, and a machine whose
    // network layer is broken is not one to patch.
    WindowsSockets sockets;
    if (!sockets.started()) return StartupEnd::NoWindowsSockets;

    runContext.resourcePackMode = GetNewVersion() == "0" ? 1 : 0;

    return PendingEnd(choice.mode);
}
