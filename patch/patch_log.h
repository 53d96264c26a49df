#pragma once
// The diary of every patch run, installDir\patchlog.txt: appended to, never shortened. Each
// entry is its text followed by CR LF, written in one write; the text's own bytes (GBK paths,
// bare line feeds) are kept as they are. Logging never fails visibly: an entry that cannot be
// written is lost, and the caller goes on.

#include <string>

#include "common/version/log_writer.h"

struct RunContext;

// Appends `text` and CR LF to the run's installDir\patchlog.txt, creating the file when it is
// missing.
void WriteLog(const RunContext& context, const std::string& text);

// Writes the dated header that opens every run: two empty lines, the header line with the
// local time, one empty line. `clock` is the system's local time unless a test fixes it.
void WriteRunHeader(const RunContext& context, LogClock clock = nullptr);
