// The [resource] entries of a pack: parsed into source and target pairs, then copied into place.
#include "patch/steps/patch_job.h"

#include "common/text/format.h"
#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/file_tree.h"
#include "patch/file_operations.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/descriptor_work.h"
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
    ResourcePlan plan;
    if (!ReadResourcePlan(context_, patchIni_, plan)) {
        // Without the system folder no target of the pack can be trusted.
        exitCode_ = kNoSystemFolderExit;
        return false;
    }
    if (plan.length.LargerThanEntries()) {
        WriteLog(context_, FormatText("!resource_num=%lld is larger than the entries of [resource]: %d read.",
                                      static_cast<long long>(plan.length.declared), plan.length.read));
    }
    for (const std::string& skip : plan.skips) WriteLog(context_, skip);
    resourceList_.insert(resourceList_.end(), plan.pairs.begin(), plan.pairs.end());
    return true;
}

bool PatchJob::InstallResources()
{
    const std::string payloadRoot = context_.programFolder + "\\resource";
    for (size_t i = 0; i + 1 < resourceList_.size(); i += 2) {
        const std::string& source = resourceList_[i];
        const std::string& target = resourceList_[i + 1];

        // Whatever its name (a lone lead byte at its end, a name too long for the system,
        // wildcards), a source that is not exactly there is missing.
        if (!ExactPathExists(source)) {
            WriteLog(context_, FormatText("patch resorce %s not found.", source.c_str()));
            return Stop(205);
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
        if (!copied) return Stop(209);
        WriteLog(context_, FormatText("Do patch file: %s to %s successfully.", source.c_str(), target.c_str()));
    }
    return true;
}
