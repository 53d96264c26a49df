// The [resource] entries of a pack: parsed into source and target pairs, then copied into place.
#include "patch/patch_job.h"

#include "common/text/format.h"
#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "patch/file_operations.h"
#include "patch/language_res.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

bool PatchJob::ParseResourceSection()
{
    // Entries are numbered from 1: a count of 2 reads resource1 with path1, then resource2 with
    // path2.
    for (int n = 1; n <= resourceCount; ++n) {
        const std::string number = std::to_string(n);
        const std::string resource = patchIni->GetFileString("resource", "resource" + number, "0");
        std::string target = patchIni->GetFileString("resource", "path" + number, "0");
        if (resource == "0" || target == "0") {
            // A broken entry is passed over; the rest of the pack still installs.
            WriteLog("parse resource section \"resource" + number + "->path" + number +
                     "\"form patch.ini file failed.");
            continue;
        }
        ExpandPlaceholders(target);
        // Source and target are pushed together, after the check above, so the list length stays
        // even and InstallResources can step by two.
        resourceList.push_back(runContext.programFolder + "\\resource\\" + resource);
        resourceList.push_back(target);
    }
    return true;
}

bool PatchJob::InstallResources()
{
    const std::string payloadRoot = runContext.programFolder + "\\resource";
    // An empty list skips the loop and counts as success.
    for (size_t i = 0; i + 1 < resourceList.size(); i += 2) {
        currentSource = resourceList[i];
        currentTarget = resourceList[i + 1];
        // CopyResourceTree returns nothing and reports failure by clearing this flag, so it must
        // be true before each entry starts.
        copyOk = true;

        if (!FileExists(currentSource)) {
            WriteLog(FormatText("patch resorce %s not found.", currentSource.c_str()));
            ShowMessage(LanguageText(205), 205);
            return false;
        }
        const DWORD attributes = GetFileAttributesA(currentSource.c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so it is ruled out
        // first; otherwise a failed query would pass for a folder.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            CopyResourceTree(currentSource, currentTarget);
        } else {
            // A file keeps its path relative to the payload's resource folder below the target.
            ClearFileAttributes(currentTarget);
            // With the payload root C:\P\resource and the target D:\S, the source
            // C:\P\resource\a\b.dll becomes D:\S\a\b.dll.
            const std::string destination = ReplaceAllText(currentSource, payloadRoot, currentTarget, IsAnsiLeadByte);
            copyOk = InstallResourceFile(currentSource, destination);
        }
        // Both branches leave their outcome in copyOk, so one test covers folders and single
        // files.
        if (!copyOk) {
            ShowMessage(LanguageText(209), 209);
            return false;
        }
        WriteLog(FormatText("Do patch file: %s to %s successfully.", currentSource.c_str(), currentTarget.c_str()));
    }
    return true;
}
