#pragma once
// What the launcher asks about the running suite before it unpacks: whether one of the suite's
// programs runs, whether it shows a window, ending a program, and finding a process that uses
// the suite's Java runtime. Failed system queries count as finding nothing.

#include <windows.h>

#include <string>

// The running-suite questions of one run. The answers of the last questions are kept: the
// process found by the last successful IsProcessRunning and whether IfTVORunningEx found its
// window. Each question takes its own snapshot of the processes.
class SuiteWatch {
public:
    // Whether a running process's executable name contains `name`, both in upper case. On true,
    // lastMatchPid is that process (the first in snapshot order).
    bool IsProcessRunning(const std::string& name);

    // Whether one of the watched suite programs (kLauncherWatchedPrograms) runs: true at the
    // first, in list order, that IsProcessRunning finds.
    bool AnySuiteProcess();

    // Whether a watched program runs and shows a window: the first program of the list that runs
    // is taken, and only its first process; true when that process owns a visible top-level
    // window with a title. Sets lastMatchPid (0 first) and windowFound.
    bool IfTVORunningEx();

    DWORD lastMatchPid = 0;    // the process the last successful IsProcessRunning found; 0: none
    bool windowFound = false;  // what the last IfTVORunningEx's window search found
};

// Ends the first running process whose executable name contains `name` (exact case) with exit
// code 0. True when it was ended; false when there is none or it could not be ended (no further
// process is tried).
bool KillProcess(const std::string& name);

// The id of a process that uses a file below installDir\Jre (its program or one of its modules,
// compared in upper case); -1 when none does. Processes that cannot be opened or read are passed
// over.
long FindJreUser(const std::string& installDir);
