#pragma once
// The launcher's entries in the suite's log, installDir\patchlog.txt, written with the writer
// Patch uses (common/version/log_writer.h). The launcher writes only into the suite's own folder:
// while the install folder is unknown (the suite not registered, or the product values not read
// yet) nothing is written anywhere.

#include <string>

#include "common/version/log_writer.h"

struct LaunchContext;

// Appends `text` and CR LF to installDir\patchlog.txt; nothing when installDir is empty. A
// failed write is lost silently.
void WriteLog(const LaunchContext& launchContext, const std::string& text);

// Writes the dated run header of a run (the local time, or `clock`'s), as WriteLog does.
void WriteRunHeader(const LaunchContext& launchContext, LogClock clock = nullptr);
