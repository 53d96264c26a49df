/*
 * Finds processes by executable name in a system snapshot, and creates one of a chosen name by
 * copying the child program and starting the copy.
 */
#include "tests/support/named_process.h"

#include <tlhelp32.h>

#include "common/win/unique_resource.h"

std::vector<DWORD> ProcessesNamed(const char* name)
{
    std::vector<DWORD> ids;
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return ids;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        if (lstrcmpiA(entry.szExeFile, name) == 0) ids.push_back(entry.th32ProcessID);
    }
    return ids;
}

NamedProcess::NamedProcess(const TempFolder& folder, const std::string& fileName, const std::string& childProgram)
{
    const std::string program = folder / fileName;
    if (!CopyFileA(childProgram.c_str(), program.c_str(), FALSE)) return;
    // Reached only after a successful copy; otherwise child_ stays null and running() answers
    // false.
    child_ = std::make_unique<ChildProcess>("\"" + program + "\" wait 120000");
}
