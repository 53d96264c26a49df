#pragma once
// The rollback record installDir\System\unpatch.ini and clean mode, which undoes what it lists.
// A patch run appends the files it created (PatchJob::WriteUnpatchRecord); clean mode deletes
// every one of them, prunes the folders they leave empty and deletes the record itself.

#include <string>

#include "common/ini/ini_file.h"
#include "patch/patch_log.h"

struct RunContext;

// The record of the installation of `context`: its one [files] section holds file_count and the
// entries file1, file2 ... with the full paths of the files patches added.
class UnpatchRecord {
public:
    // Makes the IniFile on installDir\System\unpatch.ini; touches no file.
    explicit UnpatchRecord(const RunContext& context);
    // Deletes the record file if it exists: once its files are undone it lists nothing that is
    // still there.
    virtual ~UnpatchRecord();
    UnpatchRecord(const UnpatchRecord&) = delete;
    UnpatchRecord& operator=(const UnpatchRecord&) = delete;

    // Deletes every listed file that exists: entries 1 .. file_count, a count bounded by the
    // highest entry present. An entry that is missing, names nothing that is there or cannot be
    // deleted is passed over without a word; attributes are left as they are. No record: nothing.
    void UndoNewFiles();

private:
    IniFile record_;
};

// Clean mode: undoes the files of every earlier patch, removes what killed copies left
// below the install folder (~tvp<process><n>.tmp of processes that have ended), prunes the
// subfolders of the install folder left without files and deletes the record; the install folder
// itself and its System folder stay. Shows nothing and logs nothing. An install folder that is
// empty, not absolute or a drive root is not touched at all: pruning there would reach folders
// that are not the suite's.
void RunCleanMode(const RunContext& context);

// The time stamp of a run's comment in the record: "HH:MM:SS MM/DD/YY", the local time and the
// date with a two-digit year.
std::string UnpatchStamp(const LogTime& time);

// The clock the record's comments are stamped by; null is the system's local time. Tests fix the
// stamp with it: answers the clock set before, so a test can put it back. Set by a test's own
// thread before a run starts.
LogClock SetUnpatchClock(LogClock clock);

// The time the record's next comment is stamped with, by the clock set last.
LogTime UnpatchClockNow();
