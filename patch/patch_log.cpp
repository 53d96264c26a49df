#include "patch/patch_log.h"

#include <windows.h>

#include "common/version/log_rules.h"
#include "common/version/log_writer.h"
#include "patch/installed_suite.h"
#include "patch/run_context.h"

namespace {

LogTime SystemLocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace

void WriteLog(const std::string& text)
{
    // Before the suite's folder is known the path is "\patchlog.txt", the root of the current
    // drive: the entry goes there when that file can be written, and is lost otherwise.
    AppendLogEntry(runContext.installDir + kPatchLog, text);
}

void WriteRunHeader(LogClock clock)
{
    const LogTime t = clock != nullptr ? clock() : SystemLocalTime();
    WriteLog(RunHeaderText(t.year, t.month, t.day, t.hour, t.minute, t.second));
}
