#pragma once
// Patch's start-up: reads the command line, selects the run mode, keeps a second Patch from
// running, runs the start-up checks in their fixed order and shows one modal dialog.

#include <string>

// Where start-up ended. The process answers it as its exit code, so that a support engineer or
// a test can tell the ends apart; the user learns the outcome from the message boxes and the log.
enum class StartupEnd : int {
    DialogEnded = 0,        // the dialog ran and ended (the run's outcome is in its boxes and the log)
    NoLanguage = 2,         // no language file for the installed suite: ended without a message
    SecondInstance = 3,     // another Patch runs: its window was brought forward
    NoWindowsSockets = 4,   // message 201
    SuiteRunning = 5,       // message 102
    SuiteNotInstalled = 6,  // message 202
    NoInstallRights = 7,    // message 106
    NoDialog = 8,           // the dialog could not be made (its template or a control class missing)
    NoWorker = 9,           // the unattended dialog could not start its worker thread: nothing was changed
    // 10 is the abnormal end when the system cannot name its system folder (system_queries.cpp).
    // Clean mode was chosen; its rollback is not in this build yet, so nothing was changed.
    CleanPending = 100,
};

class PatchApp {
public:
    // Runs the start-up sequence for the full `commandLine` on the run context computed before.
    // Answers where it ended; the process then ends.
    StartupEnd InitInstance(const std::string& commandLine);
};

// Brings the first Patch's window (the top-level window titled `caption`) to the front:
// restored when minimised, and its last active pop-up window (a message box it shows) above it.
// Answers false when there is no such window.
bool BringFirstInstanceForward(const std::string& caption);

// Windows Sockets start-up, version 1.1 asked for and accepted only; the guard ends it again.
class WindowsSockets {
public:
    WindowsSockets();
    ~WindowsSockets();
    WindowsSockets(const WindowsSockets&) = delete;
    WindowsSockets& operator=(const WindowsSockets&) = delete;

    bool started() const { return started_; }

private:
    bool started_ = false;
};
