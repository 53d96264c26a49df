#pragma once
// Reading Patch's command line. Portable: the Windows shell passes the text in, these rules
// decide. Only the text after the program path is examined, by exact-case substring search
// anywhere in it; there is no option syntax, so " -auto", "auto" and "xautox" all count.

#include <string>

#include "common/text/mbcs.h"

enum class RunMode {
    Clean,       // remove every file that earlier patches added, then end
    Unattended,  // all checks, then the progress dialog runs the patch without asking
    Confirm,     // all checks, then the confirmation dialog asks the user
};

struct RunModeChoice {
    RunMode mode = RunMode::Confirm;
    int silentMode = 0;     // 1: no confirmation dialog
    bool autoMode = false;  // the argument text holds "auto"
};

// Chooses the run mode: "clean" wins over everything, then "auto"; otherwise the upgrade
// marker left by the suite's own updater asks for an unattended run.
RunModeChoice SelectRunMode(const std::string& arguments, bool upgradeMarkerExists);

// The argument text of a full command line: what follows the program path (quoted or not) and
// the blanks after it.
std::string ArgumentText(const std::string& commandLine);

// The folder of the program named by a full command line, without trailing backslash: the
// quoted path when the line begins with a quote, else the whole line, up to its last backslash
// (empty when there is none). The backslash is searched character by character, so a GBK folder
// name whose second byte is 0x5C does not cut the path short.
std::string ProgramFolderFromCommandLine(const std::string& commandLine, LeadByteTest isLeadByte);
