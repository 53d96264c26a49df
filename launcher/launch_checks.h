#pragma once
// The launcher's checks before it unpacks: the installed suite and its product values, the old
// version numbering, and the running suite with its Java runtime. Each check either lets the run
// go on or stops it after showing its own message (texts and captions from DialogText.ini,
// except for the unregistered suite, whose texts are fixed per code page).

#include <string>

class IniFile;
class SuiteWatch;
struct LaunchContext;
struct ProductVersion;

// Shows a launcher message box with no owner window; answers the button pressed.
int ShowLauncherBox(const std::string& text, const std::string& caption, unsigned style);

// Fills installedVersion and installDir from the suite's registration (tavo_version and
// install_dir as stored). False when the product key cannot be opened: the suite is not
// registered.
bool ReadProductValues(LaunchContext& launchContext);

// Tells the user that the suite is not registered, in the system's ANSI code page (936 GBK,
// 950 Big5, English otherwise).
void ShowUnregisteredSuite();

// The old-numbering check: a version below 4 whose first two characters name a section of
// `texts` (00 SCH, 01 TCH, 02 ENG, 03 JAP) shows that section's sz101 under its sz102 and stops
// the run (false). Any other version goes on (true).
bool PassesOldNumbering(const ProductVersion& version, const LaunchContext& launchContext, IniFile& texts);

// The running-suite checks, with `caption` (sz102) on their boxes. A suite program without a
// window is ended without asking; one with a window brings the Retry/Cancel prompt (sz103) until
// its window is gone, and Cancel stops the run. When no suite program runs and the pack switches
// the Java-runtime check on (sz107), a process that uses the suite's runtime stops the run with
// its id in the message. A stop removes the working folder and answers false.
bool PassesRunningSuiteChecks(const LaunchContext& launchContext, SuiteWatch& watch, IniFile& texts,
                              const std::string& caption);
