/*
 * Opens the log anew for each entry, moves to its end and writes there; a run header is first
 * stamped and formatted, then takes the same path.
 */
#include "common/version/log_writer.h"

#include <windows.h>

#include "common/version/log_rules.h"
#include "common/win/unique_resource.h"

void AppendLogEntry(const std::string& logPath, const std::string& text)
{
    UniqueHandle file(CreateFileA(logPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    // INVALID_SET_FILE_POINTER can also be the low half of a valid position in a large file, so
    // the last error has to confirm a failure.
    if (SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        return;
    }
    const std::string entry = text + "\r\n";
    DWORD written = 0;
    WriteFile(file.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
}

LogTime LocalLogTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LogTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void AppendRunHeader(const std::string& logPath, LogClock clock)
{
    const LogTime t = clock != nullptr ? clock() : LocalLogTime();
    AppendLogEntry(logPath, RunHeaderText(t.year, t.month, t.day, t.hour, t.minute, t.second));
}
