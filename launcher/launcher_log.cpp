#include "launcher/launcher_log.h"

#include "common/suite/installed_suite.h"
#include "launcher/launch_context.h"

void WriteLog(const LaunchContext& launchContext, const std::string& text)
{
    // "\patchlog.txt" alone would be the root of the current drive: never the launcher's to write.
    if (launchContext.installDir.empty()) return;
    AppendLogEntry(launchContext.installDir + kPatchLog, text);
}

void WriteRunHeader(const LaunchContext& launchContext, LogClock clock)
{
    if (launchContext.installDir.empty()) return;
    AppendRunHeader(launchContext.installDir + kPatchLog, clock);
}
