#pragma once
// A running process whose executable has the file name asked for (a suite program such as
// "TAVO_WRITER.EXE"): a copy of the child program that waits. Ended, and waited for, when the
// object goes.

#include <string>

#include "common/win/unique_resource.h"
#include "tests/support/temp_folder.h"

class NamedProcess {
public:
    // Copies `childProgram` (a Windows path) into `folder` as `fileName` and starts it.
    NamedProcess(const TempFolder& folder, const std::string& fileName, const std::string& childProgram);
    ~NamedProcess() { End(); }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

    bool running() const { return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    void End();

private:
    UniqueHandle process_;
};
