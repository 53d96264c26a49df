#include "tests/support/named_process.h"

NamedProcess::NamedProcess(const TempFolder& folder, const std::string& fileName, const std::string& childProgram)
{
    const std::string program = folder / fileName;
    if (!CopyFileA(childProgram.c_str(), program.c_str(), FALSE)) return;
    std::string commandLine = "\"" + program + "\" wait 120000";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return;
    }
    process_.reset(started.hProcess);
    UniqueHandle thread(started.hThread);
}

void NamedProcess::End()
{
    if (!process_) return;
    TerminateProcess(process_.get(), 0);
    WaitForSingleObject(process_.get(), 10000);
    process_.reset();
}
