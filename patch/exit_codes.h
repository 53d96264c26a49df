#pragma once
// The exit codes of Patch.exe, for scripted deployments and support engineers: what a run came
// to, without reading the log. The user learns the outcome from the message boxes and the log.
// Codes from 101 on are the code of the message that ended the run: a start-up check's (101 disk
// space, 103, 203 and 216 the version gate, 208 a descriptor without work) or the failing step's
// (102, 205, 208, 209).

enum class StartupEnd : int {
    Applied = 0,            // the pack was applied
    Cleaned = 0,            // clean mode removed what earlier patches added
    Cancelled = 1,          // the user cancelled the confirmation dialog: nothing was changed
    NoLanguage = 2,         // no language file for the installed suite: ended without a message
    SecondInstance = 3,     // another Patch runs: its window was brought forward
    NoWindowsSockets = 4,   // message 201
    SuiteRunning = 5,       // message 102
    SuiteNotInstalled = 6,  // message 202 (not registered, or its registered folder is not there)
    NoInstallRights = 7,    // message 106
    NoDialog = 8,           // the dialog could not be made (its template or a control class missing)
    NoWorker = 9,           // the unattended dialog could not start its worker thread: nothing was changed
    NoSystemFolder = 10,    // the system could not name its system folder: the run stopped after its box
    NoFreeSpaceAnswer = 11, // a free-space query failed or a drive has under 1 MB: ended without a message
    DescriptorWithoutWork = 208,  // message 208: the descriptor is missing or gives the run nothing to do
};
