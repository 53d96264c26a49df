#include "patch/patch_log.h"

#include <windows.h>

#include "common/suite/installed_suite.h"
#include "common/version/log_rules.h"
#include "common/version/log_writer.h"
#include "patch/run_context.h"

namespace {

LogTime SystemLocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace

void WriteLog(const RunContext& context, const std::string& text)
{
    // Before the suite's folder is known the path is "\patchlog.txt", the root of the current
    // drive: the entry goes there when that file can be written, and is lost otherwise.
    AppendLogEntry(context.installDir + kPatchLog, text);
}

void WriteRunHeader(const RunContext& context, LogClock clock)
{
    const LogTime t = clock != nullptr ? clock() : SystemLocalTime();
    WriteLog(context, RunHeaderText(t.year, t.month, t.day, t.hour, t.minute, t.second));
}
