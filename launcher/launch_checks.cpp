#include "launcher/launch_checks.h"

#include <windows.h>

#include "common/ini/ini_file.h"
#include "common/suite/installed_suite.h"
#include "common/suite/product_registry.h"
#include "common/version/product_version.h"
#include "launcher/launch_context.h"
#include "launcher/launch_rules.h"
#include "launcher/launcher_log.h"
#include "launcher/suite_watch.h"
#include "launcher/workspace.h"

int ShowLauncherBox(const std::string& text, const std::string& caption, unsigned style)
{
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
}

bool ReadProductValues(LaunchContext& launchContext)
{
    StoredProductValues values;
    if (!ReadStoredProductValues(values)) return false;
    launchContext.installedVersion = values.installedVersion;
    launchContext.installDir = values.installDir;
    return true;
}

void ShowUnregisteredSuite()
{
    const BoxText box = UnregisteredSuiteBox(GetACP());
    ShowLauncherBox(box.text, box.caption, MB_OK | MB_ICONINFORMATION);
}

bool PassesOldNumbering(const ProductVersion& version, const LaunchContext& launchContext, IniFile& texts)
{
    const std::string section = OldNumberingSection(version.major, launchContext.installedVersion);
    if (section.empty()) return true;
    const std::string text = texts.GetFileString(section, "sz101", "");
    const std::string caption = texts.GetFileString(section, "sz102", "");
    ShowLauncherBox(text, caption, MB_OK | MB_ICONWARNING);
    return false;
}

namespace {

// Check 5 with a suite program running: ends it quietly when it shows no window, else asks the
// user to close it until its window is gone. False when the user cancels.
bool SuiteClosedByUser(const LaunchContext& launchContext, SuiteWatch& watch, IniFile& texts,
                       const std::string& caption)
{
    if (!watch.IfTVORunningEx()) {
        // A suite preloaded without a window holds its files all the same.
        KillProcess(kLauncherWatchedPrograms[0]);
        Sleep(500);
        return true;
    }
    KillProcess(kQuickStartProgram);
    const std::string prompt = texts.GetFileString(launchContext.textSection, "sz103", "");
    if (prompt.empty()) WriteLog(launchContext, "UnfurlDlg IfTVORunningEx GetFileString sz103 failed!");
    while (watch.IfTVORunningEx()) {
        const int answer = ShowLauncherBox(prompt, caption,
                                           MB_RETRYCANCEL | MB_ICONWARNING | MB_SYSTEMMODAL | MB_SETFOREGROUND);
        if (answer == IDCANCEL) {
            RemoveWorkFolder(launchContext);
            return false;
        }
    }
    return true;
}

}  // namespace

bool PassesRunningSuiteChecks(const LaunchContext& launchContext, SuiteWatch& watch, IniFile& texts,
                              const std::string& caption)
{
    if (watch.AnySuiteProcess()) return SuiteClosedByUser(launchContext, watch, texts, caption);

    // The Java-runtime check is the pack's to switch on; its value is not shown.
    if (texts.GetFileString(launchContext.textSection, "sz107", "").empty()) return true;
    const long user = FindJreUser(launchContext.installDir);
    if (user == -1) return true;
    ShowLauncherBox(JreUserText(static_cast<unsigned long>(user)), caption, MB_OK | MB_ICONINFORMATION);
    RemoveWorkFolder(launchContext);
    return false;
}
