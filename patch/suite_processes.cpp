#include "patch/suite_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "patch/installed_suite.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

namespace {

// Upper case through the code page, so GBK characters in a file name stay whole.
std::string Upper(std::string text)
{
    if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

bool IsSuiteRunning(const std::string& name)
{
    // Resource packs change no program file, so they install while the suite runs.
    if (runContext.resourcePackMode == 1) return false;
    return IsProcessRunning(name);
}

bool IsProcessRunning(const std::string& name)
{
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    const std::string wanted = Upper(name);
    PROCESSENTRY32 process = {};
    process.dwSize = sizeof process;
    for (BOOL more = Process32First(snapshot.get(), &process); more; more = Process32Next(snapshot.get(), &process)) {
        // Compared character by character, so no match starts inside a GBK character of a name.
        if (ContainsText(Upper(process.szExeFile), wanted, IsAnsiLeadByte)) return true;
    }
    return false;
}

bool RemoveUpgradeMarker()
{
    const std::string marker = runContext.installDir + kUpgradeMarker;
    if (!FileExists(marker)) return false;
    if (!DeleteFileA(marker.c_str())) WriteLog("Delete OnUpgrade.ini file failed after doing patch.");
    return true;
}
