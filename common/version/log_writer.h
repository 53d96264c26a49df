#pragma once
// The one file writer of patchlog.txt, shared by Patch and the launcher, and the dated header
// that opens each program's part of a run.

#include <string>

// Appends `text` followed by CR LF to the file at `logPath` in one write, creating the file when
// it is missing. The file is opened and closed for this entry alone; when it cannot be opened
// or written (no rights, locked, read-only, a bad path) the entry is lost and nothing is said.
void AppendLogEntry(const std::string& logPath, const std::string& text);

// The local time a run header is stamped with.
struct LogTime {
    int year, month, day, hour, minute, second;
};
using LogClock = LogTime (*)();

// The system's local time now.
LogTime LocalLogTime();

// Appends the run header (RunHeaderText, common/version/log_rules.h) stamped with `clock`'s
// time, or the system's local time when `clock` is null, to the file at `logPath`, as
// AppendLogEntry does.
void AppendRunHeader(const std::string& logPath, LogClock clock = nullptr);
