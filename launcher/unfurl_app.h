#pragma once
// The launcher's start-up: one running copy, the command-line tail, the checks and the workspace
// in their fixed order, then the one modal dialog whose worker unpacks the payload and hands over
// to Patch. Every stop ends the process; no exit code tells the outcome (the boxes and the log
// do).

#include <windows.h>

#include <string>

#include "common/win/unique_resource.h"
#include "launcher/launch_context.h"
#include "launcher/suite_watch.h"

class UnfurlApp {
public:
    // `instance` is the module that carries the payload resources and the dialog (the program).
    explicit UnfurlApp(HINSTANCE instance);

    // Runs the start-up sequence for the command-line tail `commandTail` (the text after the
    // program path) and the process's full `commandLine` (for the size of the executable).
    // Answers false: the application never goes on after it.
    bool InitInstance(const std::string& commandTail, const std::string& commandLine);

private:
    // "-x": the four payload files into the current folder, then a box.
    void WriteMaintenanceFiles();
    // From the workspace on (steps 8 to 17); the product values are read and the header written.
    void RunFromWorkspace(const std::string& commandLine);
    // A payload file that cannot be written whole ends the run before anything runs from it.
    void AbandonUnpack();

    HINSTANCE instance_;
    UniqueHandle instanceMutex_;  // "Unfurl", held until the process ends
    LaunchContext launchContext;  // the one launch context; read-only once the dialog runs
    SuiteWatch suiteWatch;        // lastMatchPid and windowFound of the checks
};

// The text of the box that tells the user the pack could not be unpacked (GBK), and its caption.
std::string UnpackFailedText();
std::string WarningCaption();
