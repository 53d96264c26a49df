#pragma once
// Patch's start-up: reads the command line, selects the run mode, keeps a second Patch from
// running, runs the start-up checks in their fixed order and shows one modal dialog.

#include <string>

#include "patch/exit_codes.h"
#include "patch/run_context.h"

class PatchApp {
public:
    // The application owns the run context computed before start-up, for the whole process.
    explicit PatchApp(RunContext context);

    // Runs the start-up sequence for the full `commandLine`. Answers where it ended; the process
    // then ends with that code.
    StartupEnd InitInstance(const std::string& commandLine);

private:
    RunContext context_;
};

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
