#pragma once
// Patch's start-up: reads the command line, selects the run mode, keeps a second Patch from
// running, runs the start-up checks in their fixed order and shows one modal dialog.

#include <string>

// Where start-up ended. The process answers it as its exit code, so that a support engineer or
// a test can tell the ends apart; the user learns the outcome from the message boxes and the log.
enum class StartupEnd : int {
    DialogEnded = 0,
    SecondInstance = 3,
    NoWindowsSockets = 4,
    // The steps after the mode choice that are not in this build yet: start-up stops here,
    // having changed nothing, and says which mode it had chosen.
    CleanPending = 100,
    UnattendedPending = 101,
    ConfirmPending = 102,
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
