/*
 * Holds one started process and its lifetime. running() polls the handle without blocking, and
 * both Wait and the destructor fall back on End, which acts only on a child still running.
 */
#include "tests/support/child_process.h"

#include "common/win/processes.h"

ChildProcess::ChildProcess(const std::string& commandLine, bool suspended, const std::string& currentFolder)
    : process_(StartProcess(commandLine, suspended ? CREATE_SUSPENDED : 0,
                            currentFolder.empty() ? nullptr : currentFolder.c_str()))
{
}

ChildProcess::~ChildProcess()
{
    End();
}

bool ChildProcess::running() const
{
    return process_ && WaitForSingleObject(process_.process(), 0) == WAIT_TIMEOUT;
}

void ChildProcess::Resume() const
{
    if (process_) ResumeThread(process_.thread());
}

int ChildProcess::Wait(DWORD timeoutMs) const
{
    if (!process_) return kNoExitCode;
    // A child left suspended does not finish by itself, so without Resume first the whole timeout
    // passes and the child is ended.
    if (WaitForSingleObject(process_.process(), timeoutMs) != WAIT_OBJECT_0) {
        End();
        return kNoExitCode;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.process(), &code);
    return static_cast<int>(code);
}

void ChildProcess::End(UINT exitCode) const
{
    if (!running()) return;
    TerminateProcess(process_.process(), exitCode);
    // TerminateProcess returns before the process is gone, hence the wait, ten seconds at most.
    WaitForSingleObject(process_.process(), 10000);
}
