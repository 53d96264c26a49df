/*
 * Reads the counts of the pack's patch.ini when a job is created, and gives the driver its
 * progress posting and its lookup of the jar tool. What is found stays in the job's fields for the
 * later steps.
 */
#include "patch/patch_job.h"

#include "common/text/format.h"
#include "common/win/ansi.h"
#include "patch/java_tools.h"
#include "patch/language_res.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

PatchJob::PatchJob() : patchIni(std::make_unique<IniFile>(runContext.programFolder + "\\patch.ini", IsAnsiLeadByte))
{
    resourceCount = patchIni->GetInt("resource", "resource_num", 0);
    packageCount = patchIni->GetInt("package", "count", 0);
    delFileCount = patchIni->GetInt("delfile", "delfile_num", 0);
    progress = 0;
}

PatchJob::~PatchJob() = default;

void PatchJob::PostProgress(int percent)
{
    PostMessageA(progressWindow, kProgressMessage, static_cast<WPARAM>(percent), 0);
}

bool PatchJob::ParseJarSection()
{
    jarName = patchIni->GetFileString("jar", "name", "0");
    // "0" is also the default passed above, so an absent name and a literal "0" both mean no jar.
    if (jarName == "0") {
        WriteLog("Parse jar section.");
        return false;
    }
    WriteLog(FormatText("Parse jar section,name: %s ", jarName.c_str()));
    jarTool = runContext.javaHome + kRuntimeJarTool;
    if (!FileExists(jarTool)) jarTool = runContext.programFolder + kPackJarTool;
    if (!FileExists(jarTool)) {
        WriteLog("jar.exe not found");
        ShowMessage(LanguageText(205), 205);
        return false;
    }
    // Quotes keep a path with spaces in one piece on a command line; they go on after the
    // FileExists tests, which need the bare path.
    jarTool = "\"" + jarTool + "\"";
    return true;
}
