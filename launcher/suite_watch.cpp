/*
 * Answers questions about running processes from system snapshots, and can end one of them. In
 * SuiteWatch the control runs from IfTVORunningEx through AnySuiteProcess to IsProcessRunning,
 * which leaves the process id in lastMatchPid for the window search that follows. KillProcess and
 * FindJreUser stand apart from that state and walk a snapshot of their own. The answers hold for
 * the moment of the query only, as processes may start or end right after it.
 */
#include "launcher/suite_watch.h"

#include <psapi.h>
#include <tlhelp32.h>

#include "common/suite/installed_suite.h"
#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/processes.h"
#include "common/win/unique_resource.h"

namespace {

// Upper case through the code page, so GBK characters of a path stay whole.
std::string Upper(std::string text)
{
    if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// What the window search of IfTVORunningEx looks for and finds.
struct WindowSearch {
    DWORD owner;
    bool found;
};

BOOL CALLBACK FindOwnedWindow(HWND window, LPARAM parameter)
{
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(parameter);
    char title[2] = {};
    if (GetWindowTextA(window, title, sizeof title) == 0) return TRUE;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (!IsWindowVisible(window)) return TRUE;
    // An owner of 0 means no process, so it must not match a window whose owner could not be read
    // and stayed 0.
    if (search.owner != 0 && search.owner == owner) {
        search.found = true;
        return FALSE;
    }
    return TRUE;
}

// Whether the process `processId` runs its program, or has a module, from a path that holds
// `folder` (upper case).
bool UsesFolder(DWORD processId, const std::string& folder)
{
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process) return false;
    HMODULE first = nullptr;
    DWORD needed = 0;
    // There is room for one handle only, which is enough: the first module of a process is its
    // program. The other modules come from the snapshot below.
    if (!EnumProcessModules(process.get(), &first, sizeof first, &needed) || first == nullptr) return false;
    char path[MAX_PATH + 1] = {};
    if (GetModuleFileNameExA(process.get(), first, path, MAX_PATH) == 0) return false;
    // Testing the program's own path first spares the module snapshot when it already lies in the
    // folder.
    if (ContainsText(Upper(path), folder, IsAnsiLeadByte)) return true;

    UniqueHandle modules(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
    if (!modules) return false;
    MODULEENTRY32 module = {};
    module.dwSize = sizeof module;
    for (BOOL more = Module32First(modules.get(), &module); more; more = Module32Next(modules.get(), &module)) {
        if (ContainsText(Upper(module.szExePath), folder, IsAnsiLeadByte)) return true;
    }
    return false;
}

}  // namespace

bool SuiteWatch::IsProcessRunning(const std::string& name)
{
    const DWORD found = FindRunningProcess(name);
    if (found == 0) return false;
    // Written on success only, so a failed search keeps the earlier id.
    lastMatchPid = found;
    return true;
}

bool SuiteWatch::AnySuiteProcess()
{
    for (const char* program : kLauncherWatchedPrograms) {
        if (IsProcessRunning(program)) return true;
    }
    return false;
}

bool SuiteWatch::IfTVORunningEx()
{
    // Cleared first, so that a call that finds no program leaves 0 and not the id of an earlier
    // match.
    lastMatchPid = 0;
    if (!AnySuiteProcess()) return false;
    WindowSearch search{lastMatchPid, false};
    // EnumWindows stops as soon as the callback returns FALSE, so the answer is read from
    // search.found and not from its return value.
    EnumWindows(FindOwnedWindow, reinterpret_cast<LPARAM>(&search));
    windowFound = search.found;
    return windowFound;
}

bool KillProcess(const std::string& name)
{
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        // Id 0 is the system's idle process, which cannot be opened. The name is compared as it
        // stands, without the upper-casing used for paths in this file.
        if (entry.th32ProcessID == 0 || !ContainsText(entry.szExeFile, name, IsAnsiLeadByte)) continue;
        UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID));
        if (!process) return false;
        // TerminateProcess only starts the ending and does not wait, so the process may still show
        // up in a snapshot taken right after.
        return TerminateProcess(process.get(), 0) != FALSE;
    }
    return false;
}

long FindJreUser(const std::string& installDir)
{
    // UsesFolder compares against upper-cased paths, so the folder must be upper case too: C:\Tavo
    // becomes C:\TAVO\JRE.
    const std::string folder = Upper(installDir + kPrivateJre);
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return -1;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == 0) continue;
        if (UsesFolder(entry.th32ProcessID, folder)) return static_cast<long>(entry.th32ProcessID);
    }
    return -1;
}
