#include "common/win/processes.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include "common/text/mbcs.h"
#include "common/win/ansi.h"

namespace {

// Upper case through the code page, so GBK characters in a file name stay whole.
std::string Upper(std::string text)
{
    if (!text.empty()) CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

}  // namespace

UniqueProcessInformation StartProcess(const std::string& commandLine, DWORD creationFlags, const char* currentFolder)
{
    // CreateProcess may write into the command line it is given.
    std::string writable = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, creationFlags, nullptr, currentFolder,
                        &startup, &started)) {
        return UniqueProcessInformation();
    }
    return UniqueProcessInformation(started);
}

bool RunAndWait(const std::string& commandLine)
{
    const UniqueProcessInformation process = StartProcess(commandLine);
    if (!process) return false;
    WaitForSingleObject(process.process(), INFINITE);
    return true;
}

bool ShellStart(const std::string& file, const std::string& parameters, UniqueHandle& process)
{
    SHELLEXECUTEINFOA execute = {};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    execute.hwnd = nullptr;
    execute.lpVerb = nullptr;
    execute.lpFile = file.c_str();
    execute.lpParameters = parameters.c_str();
    execute.lpDirectory = nullptr;
    execute.nShow = SW_HIDE;
    if (!ShellExecuteExA(&execute)) return false;
    process.reset(execute.hProcess);
    return true;
}

bool IsProcessRunning(const std::string& name)
{
    return FindRunningProcess(name) != 0;
}

DWORD FindRunningProcess(const std::string& name)
{
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    const std::string wanted = Upper(name);
    PROCESSENTRY32 process = {};
    process.dwSize = sizeof process;
    for (BOOL more = Process32First(snapshot.get(), &process); more; more = Process32Next(snapshot.get(), &process)) {
        // Compared character by character, so no match starts inside a GBK character of a name.
        // The idle process (id 0) is no program of anyone's.
        if (process.th32ProcessID != 0 && ContainsText(Upper(process.szExeFile), wanted, IsAnsiLeadByte)) {
            return process.th32ProcessID;
        }
    }
    return 0;
}
