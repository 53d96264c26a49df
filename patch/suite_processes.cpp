/*
 * Tells a run whether programs that may hold its files open are running, remembering nothing
 * between calls, so Apply can ask again before the jar step.
 */
#include "patch/suite_processes.h"

#include <windows.h>

#include "common/suite/installed_suite.h"
#include "common/win/file_tree.h"
#include "common/win/processes.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"

bool IsSuiteRunning(const RunContext& context, const std::string& name)
{
    // Resource packs change no program file, so they install while the suite runs.
    if (context.resourcePackMode == 1) return false;
    return IsProcessRunning(name);
}

bool SuiteRuns(const RunContext& context)
{
    for (const char* program : kSuitePrograms) {
        // With resourcePackMode 1 every pass gives false, so neither check in Apply stops with
        // message 102.
        if (IsSuiteRunning(context, program)) return true;
    }
    return false;
}

bool DocumentProgramRuns()
{
    for (const char* program : kDocumentPrograms) {
        // Bypasses IsSuiteRunning, whose resourcePackMode test would hide a running program.
        if (IsProcessRunning(program)) return true;
    }
    return false;
}

bool RemoveUpgradeMarker(const RunContext& context)
{
    const std::string marker = context.installDir + kUpgradeMarker;
    // Tested first so that an absent marker logs no failed deletion.
    if (!FileExists(marker)) return false;
    if (!DeleteFileA(marker.c_str())) WriteLog(context, "Delete OnUpgrade.ini file failed after doing patch.");
    return true;
}
