#pragma once
// A running process whose executable has the file name asked for (a suite program such as
// "TAVO_WRITER.EXE"): a copy of the child program that waits. Ended, and waited for, when the
// object goes.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

// The ids of the running processes whose executable is named `name` (letter case aside).
std::vector<DWORD> ProcessesNamed(const char* name);

class NamedProcess {
public:
    // Copies `childProgram` (a Windows path) into `folder` as `fileName` and starts it.
    NamedProcess(const TempFolder& folder, const std::string& fileName, const std::string& childProgram);
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

    bool running() const { return child_ && child_->running(); }
    void End() { child_.reset(); }

private:
    std::unique_ptr<ChildProcess> child_;
};
