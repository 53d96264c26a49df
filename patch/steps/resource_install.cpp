// The [resource] entries of a pack: parsed into source and target pairs, then copied into place.
#include "patch/steps/patch_job.h"

#include "common/text/format.h"
#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/file_tree.h"
#include "patch/file_operations.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

namespace {

// Fonts in use by the system cannot be replaced; a font pack still installs the others.
bool IsFontResource(const std::string& source)
{
    return source.find("FontsDefault") != std::string::npos || source.find("FontsOthers") != std::string::npos;
}

}  // namespace

bool PatchJob::ParseResourceSection()
{
    for (int n = 1; n <= resourceCount_; ++n) {
        const std::string number = std::to_string(n);
        const std::string resource = patchIni_.GetFileString("resource", "resource" + number, "0");
        std::string target = patchIni_.GetFileString("resource", "path" + number, "0");
        if (resource == "0" || target == "0") {
            // A broken entry is passed over; the rest of the pack still installs.
            WriteLog(context_, "parse resource section \"resource" + number + "->path" + number +
                                   "\"form patch.ini file failed.");
            continue;
        }
        if (!ExpandPlaceholders(context_, target)) {
            // Without the system folder no target of the pack can be trusted.
            exitCode_ = 10;
            return false;
        }
        resourceList_.push_back(context_.programFolder + "\\resource\\" + resource);
        resourceList_.push_back(target);
    }
    return true;
}

bool PatchJob::InstallResources()
{
    const std::string payloadRoot = context_.programFolder + "\\resource";
    for (size_t i = 0; i + 1 < resourceList_.size(); i += 2) {
        const std::string& source = resourceList_[i];
        const std::string& target = resourceList_[i + 1];

        if (!FileExists(source)) {
            WriteLog(context_, FormatText("patch resorce %s not found.", source.c_str()));
            ShowMessage(context_, 205);
            return false;
        }
        bool copied = false;
        const DWORD attributes = GetFileAttributesA(source.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            copied = CopyResourceTree(source, source, target, IsFontResource(source));
        } else {
            // A file keeps its path relative to the payload's resource folder below the target.
            ClearFileAttributes(context_, target);
            copied = InstallResourceFile(source, ReplaceAllText(source, payloadRoot, target, IsAnsiLeadByte));
        }
        if (!copied) {
            ShowMessage(context_, 209);
            return false;
        }
        WriteLog(context_, FormatText("Do patch file: %s to %s successfully.", source.c_str(), target.c_str()));
    }
    return true;
}
