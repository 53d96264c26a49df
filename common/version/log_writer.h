#pragma once
// The one file writer of patchlog.txt, shared by Patch and the launcher.

#include <string>

// Appends `text` followed by CR LF to the file at `logPath` in one write, creating the file when
// it is missing. The file is opened and closed for this entry alone; when it cannot be opened
// or written (no rights, locked, read-only, a bad path) the entry is lost and nothing is said.
void AppendLogEntry(const std::string& logPath, const std::string& text);
