#pragma once
// The values of one Patch process: the run context. PatchApp owns the one object; everything else
// reads it through a const reference. The suite values are computed once before start-up, in this
// order (hasPrivateJre needs installDir, javaVersion is read from programFolder, javaHome needs
// both); start-up sets the run mode and the texts. Everything here is fixed before a worker
// thread starts, so the worker reads it without locks; the one thing a worker changes is the
// single-instance mutex, which the unattended worker is handed explicitly to let go of.

#include <string>

#include "common/win/unique_resource.h"
#include "patch/language_res.h"

struct RunContext {
    std::string programFolder;     // folder of Patch.exe, patch.ini and the payload; no trailing backslash
    std::string installDir;        // the suite's install folder, no trailing separator; empty when not registered
    std::string installedVersion;  // the installed suite's version; empty when not registered
    bool hasPrivateJre = false;    // installDir\Jre\bin\javaw.exe exists
    std::string javaVersion = "0"; // the Java version the patch asks for, "0" when none
    std::string javaHome = "0";    // the Java runtime folder to use, "0" when none
    int silentMode = 0;            // 1: run without the confirmation dialog
    bool autoMode = false;         // the command line holds "auto"
    int resourcePackMode = 0;      // 1: the pack changes no version (new_tvo_version is "0")
    const LanguageRes* language = nullptr;  // the loaded texts; owned by start-up, alive until it returns
    UniqueHandle instanceMutex;    // the single-instance mutex "PatchTVOffice"

    // The text of message `code` in the run's language; empty before the texts are loaded.
    const std::string& Text(int code) const;
    // The caption of every box (text sz301); empty before the texts are loaded.
    const std::string& Caption() const;
};

// The suite values of a Patch that lies in `programFolder`: the install folder and version from
// the suite's registration, the private runtime, the Java version of the descriptor and the
// runtime folder to use. Missing values stay empty or "0"; the run mode is left at its defaults.
RunContext ComputeRunContext(const std::string& programFolder);
