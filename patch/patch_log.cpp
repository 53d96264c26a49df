#include "patch/patch_log.h"

#include "common/suite/installed_suite.h"
#include "common/version/log_writer.h"
#include "patch/run_context.h"

void WriteLog(const RunContext& context, const std::string& text)
{
    // Before the suite's folder is known the path is "\patchlog.txt", the root of the current
    // drive: the entry goes there when that file can be written, and is lost otherwise.
    AppendLogEntry(context.installDir + kPatchLog, text);
}

void WriteRunHeader(const RunContext& context, LogClock clock)
{
    AppendRunHeader(context.installDir + kPatchLog, clock);
}
