#pragma once
// Small questions Patch asks the system.

#include <string>

// Whether a file search for `path` finds a file or folder. The path may hold wildcards; a
// plain folder counts; a bare drive root ("C:\") is not found by a file search.
bool FileExists(const std::string& path);

// The folder of Patch's own executable, without trailing backslash, taken from the process's
// command line (a quoted program path ends at its closing quote).
std::string GetProgramFolder();
