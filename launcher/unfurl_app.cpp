/*
 * Runs an installer's start-up as a chain of gates, each able to end the run before the payload is
 * unpacked. InitInstance admits one copy, handles the maintenance option and reads the product
 * values, then hands over to RunFromWorkspace, which prepares a work folder, tests space and
 * version, and shows the dialog whose worker unpacks. The steps share launchContext: earlier ones
 * fill in the paths and text section that later ones read, so their order matters. InitInstance
 * answers false on every path, so its caller cannot tell success from failure.
 */
#include "launcher/unfurl_app.h"

#include <ctime>

#include "common/ini/ini_file.h"
#include "common/ui/modal_dialog.h"
#include "common/version/product_version.h"
#include "common/win/ansi.h"
#include "common/win/single_instance.h"
#include "launcher/extract_thread.h"
#include "launcher/launch_checks.h"
#include "launcher/launch_rules.h"
#include "launcher/launcher_log.h"
#include "launcher/payload_resources.h"
#include "launcher/resource_ids.h"
#include "launcher/unfurl_dlg.h"
#include "launcher/workspace.h"

namespace {

constexpr char kInstanceMutexName[] = "Unfurl";

// The colours of the dialog: a light blue-grey background and black text.
constexpr COLORREF kDialogBackground = RGB(232, 235, 243);
constexpr COLORREF kDialogText = RGB(0, 0, 0);

// The current folder of maintenance mode is read into an area of this size.
constexpr DWORD kCurrentFolderArea = 1024;

// "磁盘空间不够，请清理一下磁盘。" in GBK.
constexpr char kDiskSpaceText[] =
    "\264\305\305\314\277\325\274\344\262\273\271\273\243\254\307\353\307\345\300\355\322\273\317\302\264\305\305"
    "\314\241\243";

}  // namespace

// The bytes are octal escapes, which end after at most three digits, so the literal can be split
// between any two bytes and does not depend on the encoding this source is saved in.
std::string UnpackFailedText()
{
    // "无法解压缩安装包，请检查磁盘空间后重新运行安装程序。" in GBK: the pack cannot be unpacked;
    // check the disk space and run the installer again.
    return "\316\336\267\250\275\342\321\271\313\365\260\262\327\260\260\374\243\254\307\353\274\354\262\351\264"
           "\305\305\314\277\325\274\344\272\363\326\330\320\302\324\313\320\320\260\262\327\260\263\314\320\362"
           "\241\243";
}

std::string WarningCaption()
{
    // "警告" in GBK.
    return "\276\257\270\346";
}

UnfurlApp::UnfurlApp(HINSTANCE instance) : instance_(instance) {}

bool UnfurlApp::InitInstance(const std::string& commandTail, const std::string& commandLine)
{
    bool firstInstance = true;
    // Kept in a member so that the name stays taken after this function returns; a second copy
    // stops at the next line without a box.
    instanceMutex_ = CreateInstanceMutex(kInstanceMutexName, firstInstance);
    if (!firstInstance) return false;

    // Sampled here but tested only after the maintenance branch, so a running Patch.exe stops a
    // normal launch and not the writing of the maintenance files.
    const bool patchRunning = suiteWatch.IsProcessRunning("Patch.exe");
    const LaunchOptions options = ReadCommandTail(commandTail);
    launchContext.autoOption = options.autoOption;
    launchContext.modeOption = options.modeOption;

    if (options.maintenance) {
        WriteMaintenanceFiles();
        return false;
    }
    if (patchRunning) return false;

    if (!ReadProductValues(launchContext)) {
        ShowUnregisteredSuite();
        return false;
    }
    WriteRunHeader(launchContext);
    WriteLog(launchContext, "Before Self extracting, tests if there is enough disk space. ");
    RunFromWorkspace(commandLine);
    return false;
}

void UnfurlApp::WriteMaintenanceFiles()
{
    char area[kCurrentFolderArea] = {};
    const DWORD length = GetCurrentDirectoryA(kCurrentFolderArea, area);
    // GetCurrentDirectoryA answers the length without the terminating zero, 0 on failure, or the
    // size needed when the area is too small. A result of 1024 or more therefore gives an empty
    // folder, as a failure does, and nothing is written.
    const std::string folder = length < kCurrentFolderArea ? std::string(area, length) : std::string();
    static const struct {
        int id;
        const char* name;
    } kFiles[] = {
        {IDR_PAYLOAD_ARCHIVE, "\\patch.rar"},
        {IDR_PAYLOAD_TIDY, "\\TidyDll.dll"},
        {IDR_PAYLOAD_EXTRACTOR, "\\UnRAR.exe"},
        {IDR_PAYLOAD_TEXTS, "\\DialogText.ini"},
    };
    bool whole = !folder.empty();
    for (const auto& file : kFiles) {
        DWORD error = 0;
        // After the first failure the remaining files are skipped; those already written stay in
        // the folder.
        if (whole && !WriteResourceFile(instance_, file.id, folder + file.name, error)) whole = false;
    }
    if (!whole) {
        ShowLauncherBox(UnpackFailedText(), WarningCaption(), MB_OK | MB_ICONWARNING);
        return;
    }
    ShowLauncherBox("Extract resources finished!", "msg", MB_OK);
}

// The clean-up comes before the box, so it does not wait for the user to answer.
void UnfurlApp::AbandonUnpack()
{
    WriteLog(launchContext, "Extract resources failed!");
    RemoveUpgradeMarker(launchContext);
    RemoveWorkFolder(launchContext);
    ShowLauncherBox(UnpackFailedText(), WarningCaption(), MB_OK | MB_ICONWARNING);
}

void UnfurlApp::RunFromWorkspace(const std::string& commandLine)
{
    if (!PrepareWorkspace(launchContext, static_cast<uint32_t>(std::time(nullptr)))) return;

    // An executable of 40,000,000 bytes asks for 120,000,000 free. One that cannot be measured
    // gives a need of 0, which any free space meets, so the run goes on.
    if (!HasRoomFor(launchContext, SpaceNeeded(launchContext, commandLine))) {
        RemoveUpgradeMarker(launchContext);
        ShowLauncherBox(kDiskSpaceText, WarningCaption(), MB_OK | MB_ICONINFORMATION);
        return;
    }

    ProductVersion version;
    if (!ParseProductVersion(launchContext.installedVersion, version)) {
        WriteLog(launchContext, "Init Version Number Error!");
        return;
    }

    DWORD error = 0;
    // The texts are written ahead of the other payload files because the checks below take their
    // captions, messages and pack code from them.
    if (!WriteResourceFile(instance_, IDR_PAYLOAD_TEXTS, launchContext.dialogTextPath, error)) {
        WriteLog(launchContext, "Write resource " + std::to_string(IDR_PAYLOAD_TEXTS) + " to " +
                                    launchContext.dialogTextPath + " failed with error " +
                                    std::to_string(static_cast<unsigned long>(error)));
        AbandonUnpack();
        return;
    }
    IniFile texts(launchContext.dialogTextPath, IsAnsiLeadByte);

    if (!PassesOldNumbering(version, launchContext, texts)) return;

    // Must be set before the dialog runs: UnfurlDlg reads its own title and caption from this
    // section too.
    launchContext.textSection = TextSectionFor(LanguageCodeOf(version.release));
    const std::string caption = texts.GetFileString(launchContext.textSection, "sz102", "");
    const std::string sz106 = texts.GetFileString(launchContext.textSection, "sz106", "");
    const std::string sz101 = texts.GetFileString(launchContext.textSection, "sz101", "");
    const std::string packCode = texts.GetFileString(launchContext.textSection, "sz105", "");

    switch (DecidePackCode(packCode, version.release)) {
    case PackCodeDecision::Refuse:
        ShowLauncherBox(PackCodeRefusalText(sz106, sz101), caption, MB_OK | MB_ICONWARNING);
        return;
    case PackCodeDecision::CheckRunningSuite:
        if (!PassesRunningSuiteChecks(launchContext, suiteWatch, texts, caption)) return;
        break;
    case PackCodeDecision::SkipSuiteChecks:
        break;
    }

    SetDialogColours(kDialogBackground, kDialogText);
    // Declared before the dialog, which keeps a reference to it, so that it is destroyed after the
    // dialog.
    ExtractWork work(launchContext);
    work.module = instance_;
    UnfurlDlg dialog(work, instance_);
    const INT_PTR shown = dialog.DoModal();
    // The dialog also ends when its worker could not be started, so the outcome is tested besides
    // the returned value.
    if (shown == ModalDialog::kNotCreated || work.outcome == ExtractOutcome::NotRun) {
        // Nothing was unpacked; the folder holds only the texts.
        RemoveWorkFolder(launchContext);
        return;
    }
    if (work.outcome == ExtractOutcome::UnpackFailed) {
        // The worker's quit message ended the dialog and is still queued; left there it would end
        // the box's own loop before the user could read it.
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        ShowLauncherBox(UnpackFailedText(), WarningCaption(), MB_OK | MB_ICONWARNING);
    }
}
