/*
 * Expands one archive with the suite's own tool, checking that the tool exists before
 * ShellRunAndWait starts it and blocks until it ends.
 */
#include "patch/java_tools.h"

#include "common/win/file_tree.h"
#include "patch/file_operations.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"

bool RunUnpack(const RunContext& context, const std::string& packed, const std::string& jar)
{
    const std::string tool = context.installDir + kUnpackTool;
    if (!FileExists(tool)) {
        WriteLog(context, "File " + tool + " does not exists");
        return false;
    }
    // The quotes keep a path with spaces together as one argument.
    const std::string parameters = " \"" + packed + "\" \"" + jar + "\"";
    return ShellRunAndWait("\"" + tool + "\"", parameters, false, true);
}
