#pragma once
// Programs started, waited for and looked for, as every program of the system does it. The
// routines answer; the programs write their own log lines and show their own boxes.

#include <windows.h>

#include <string>

#include "common/win/unique_resource.h"

// Starts `commandLine` (parsed by the system) with no handle inheritance, the default environment
// and start-up information, `creationFlags` and `currentFolder` (null: this process's). Answers
// the owner of the new process's handles; an empty owner, with the system's last error, when it
// could not be started.
UniqueProcessInformation StartProcess(const std::string& commandLine, DWORD creationFlags = NORMAL_PRIORITY_CLASS,
                                      const char* currentFolder = nullptr);

// Starts `commandLine` and waits for it without a time limit. True when it could be started; its
// exit code is not looked at.
bool RunAndWait(const std::string& commandLine);

// Shell-executes `file` with `parameters`: default verb, no owner window, hidden, no error
// dialogs of the shell. True when the shell started it, with `process` owning the started
// process's handle (empty when the shell answers none, as for a document opened in a program
// that already runs); false, with the last error, when the start failed.
bool ShellStart(const std::string& file, const std::string& parameters, UniqueHandle& process);

// Whether a running process's executable name contains `name`, ignoring letter case (a
// substring test on whole characters: "MyTavo_Writer.exe" counts). A process snapshot that
// cannot be taken counts as not running.
bool IsProcessRunning(const std::string& name);

// The id of the first process, in snapshot order, whose executable name contains `name` as
// IsProcessRunning compares them; 0 when none does or no snapshot can be taken.
DWORD FindRunningProcess(const std::string& name);
