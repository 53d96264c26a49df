#pragma once
// The Windows path of a file of the Linux host that runs the tests under Wine.

#include <string>

// "Z:\..." for a Unix path such as one of the build folder; the text unchanged when not under Wine.
std::string WindowsPathOfHostFile(const std::string& unixPath);
