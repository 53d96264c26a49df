// The rollback record's reader and clean mode.
#include "patch/unpatch_record.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "common/suite/installed_suite.h"
#include "common/win/ansi.h"
#include "common/win/file_tree.h"
#include "patch/descriptor_rules.h"
#include "patch/run_context.h"

namespace {

// Set by a test's own thread before a run and only read during it.
LogClock unpatchClock = nullptr;

// Whether clean mode may prune below `installDir`: a folder of its own, not a whole drive or a
// path relative to wherever Patch was started (an unregistered suite leaves it empty, and "\" is
// the root of the current drive).
bool IsPrunableFolder(const std::string& installDir)
{
    if (!IsAbsoluteWithoutParentStep(installDir, IsAnsiLeadByte)) return false;
    const std::string folder = WithoutTrailingSeparators(installDir, IsAnsiLeadByte);
    return !(folder.size() == 2 && folder[1] == ':');
}

}  // namespace

UnpatchRecord::UnpatchRecord(const RunContext& context)
    : record_(context.installDir + kUnpatchRecord, IsAnsiLeadByte)
{
}

UnpatchRecord::~UnpatchRecord()
{
    // The IniFile holds no open file between its calls, so the record can go while it lives.
    if (FileExists(record_.path())) DeleteFileA(record_.path().c_str());
}

void UnpatchRecord::UndoNewFiles()
{
    // One reading serves every entry: nothing else writes the record while clean mode runs.
    if (!record_.Load()) return;
    const IniText& text = record_.text();
    // A count larger than the entries (a damaged record) reads only as far as the entries go.
    const ListLength length = ReadListLength(text, "files", "file_count", {"file"});
    for (std::int32_t n = 1; n <= length.read; ++n) {
        const std::string path = text.GetString("files", "file" + std::to_string(n), "0");
        if (path == "0") continue;
        // What is gone already or cannot be deleted stays as it is: clean mode has nobody to
        // tell, and the remaining entries are worth trying.
        if (FileExists(path)) DeleteFileA(path.c_str());
    }
}

void RunCleanMode(const RunContext& context)
{
    if (!IsPrunableFolder(context.installDir)) return;
    UnpatchRecord record(context);
    record.UndoNewFiles();
    // Before the pruning, so that a folder a killed copy left holding only its temporary goes too.
    RemoveLeftoverTemporaries(context.installDir, true);
    RemoveEmptyFolders(context.installDir);
    // The record goes with `record`; its folder System holds the suite's own files and stays.
}

std::string UnpatchStamp(const LogTime& time)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d %02d/%02d/%02d", time.hour, time.minute, time.second,
                  time.month, time.day, time.year % 100);
    return stamp;
}

LogClock SetUnpatchClock(LogClock clock)
{
    const LogClock previous = unpatchClock;
    unpatchClock = clock;
    return previous;
}

LogTime UnpatchClockNow()
{
    return unpatchClock != nullptr ? unpatchClock() : LocalLogTime();
}
