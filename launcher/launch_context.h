#pragma once
// The values of one launcher run: the launch context. UnfurlApp owns the one object; its start-up
// fills it in a fixed order (the product values, the options, the working folder, the text
// section) and everything after start-up, the dialog's worker included, reads it through a
// const reference. It is complete before the worker starts, so the worker reads it without locks.
// All texts are bytes of the system's ANSI code page (GBK on the target systems), unconverted.

#include <string>

struct LaunchContext {
    std::string workFolder;        // the private working folder, tempFolder\TavoPatch<n>; no trailing backslash
    std::string tempFolder;        // the TEMP value
    std::string extractorPath;     // workFolder\UnRAR.exe
    std::string dialogTextPath;    // workFolder\DialogText.ini
    std::string installedVersion;  // tavo_version as stored; empty when missing
    std::string installDir;        // install_dir as stored; empty when missing or not registered
    std::string autoOption;        // " -auto" or empty
    std::string textSection;       // the DialogText.ini section of every text: SCH, TCH, ENG or JAP
    std::string modeOption;        // " -ss", " -wp", " -pg", " -pdf", " -tavo" or empty
};
