#pragma once
// A program the tests start and wait for: ended, and waited for, when the object goes if it still
// runs. A child started suspended can be watched (by the user robot) before its first instruction.

#include <windows.h>

#include <string>

#include "common/win/unique_resource.h"

class ChildProcess {
public:
    // What a wait answers when the child did not end in time (it is then ended) or never started.
    static constexpr int kNoExitCode = -1;

    // Starts `commandLine`, suspended when asked, in `currentFolder` (empty: the test's).
    explicit ChildProcess(const std::string& commandLine, bool suspended = false,
                          const std::string& currentFolder = std::string());
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_.valid(); }
    bool running() const;
    DWORD id() const { return process_.processId(); }
    HANDLE handle() const { return process_.process(); }
    // Lets a suspended child run.
    void Resume() const;
    // The exit code once the child has ended; kNoExitCode when it did not end within `timeoutMs`
    // (it is ended) or never started.
    int Wait(DWORD timeoutMs) const;
    // Ends the child if it still runs and waits for it.
    void End(UINT exitCode = 1) const;

private:
    UniqueProcessInformation process_;
};
