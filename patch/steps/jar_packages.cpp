// The [jar] entry of a pack: the patch jar whose packages go into the suite's main jar.
#include "patch/steps/patch_job.h"

#include "common/text/format.h"
#include "common/win/file_tree.h"
#include "patch/java_tools.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"

bool PatchJob::ParseJarSection()
{
    jarName_ = patchIni_.GetFileString("jar", "name", "0");
    if (jarName_ == "0") {
        WriteLog(context_, "Parse jar section.");
        return false;
    }
    WriteLog(context_, FormatText("Parse jar section,name: %s ", jarName_.c_str()));
    jarTool_ = context_.javaHome + kRuntimeJarTool;
    if (!FileExists(jarTool_)) jarTool_ = context_.programFolder + kPackJarTool;
    if (!FileExists(jarTool_)) {
        WriteLog(context_, "jar.exe not found");
        ShowMessage(context_, 205);
        return false;
    }
    jarTool_ = "\"" + jarTool_ + "\"";
    return true;
}
