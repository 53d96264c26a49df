#pragma once
// The exit codes of Patch.exe: where a run ended, so that a support engineer or a script can tell
// the ends apart. The user learns the outcome from the message boxes and the log. Codes from 101
// on are the code of the message that ended the run (a failed run's step: 102, 205, 208, 209).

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
    NoSystemFolder = 10,    // the system could not name its system folder: the run stopped after its box
    DescriptorWithoutWork = 208,  // message 208: the descriptor is missing or gives the run nothing to do
    // Clean mode was chosen; its rollback is not in this build yet, so nothing was changed.
    CleanPending = 100,
};
