// The copy primitive every file of a pack passes through (packed archives expanded on the way),
// and the walk over a folder resource (font folders skip the fonts in use).
#include "patch/steps/patch_job.h"

#include "common/text/format.h"
#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/file_tree.h"
#include "common/win/unique_resource.h"
#include "patch/file_operations.h"
#include "patch/java_tools.h"
#include "patch/patch_log.h"

namespace {

constexpr char kPackedSuffix[] = ".pack.gz";
constexpr size_t kPackedSuffixLength = sizeof kPackedSuffix - 1;

bool EndsWith(const std::string& text, const char* suffix, size_t length)
{
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = FindLastDelimiter(path, '\\', IsAnsiLeadByte);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool PatchJob::InstallResourceFile(const std::string& source, std::string target)
{
    const bool packed = EndsWith(source, kPackedSuffix, kPackedSuffixLength);
    if (packed) target = ReplaceAllText(target, kPackedSuffix, ".jar", IsAnsiLeadByte);

    const bool existed = FileExists(target);
    if (existed) {
        ClearFileAttributes(context_, target);
    } else {
        // Recorded before the copy: a file that a failed copy may have half made is still the
        // patch's to remove.
        newFiles_.push_back(target);
        const std::string folder = FolderOf(target);
        if (!folder.empty() && !FileExists(folder) && !CreateFolderChain(context_, folder)) return false;
    }

    SweepLeftovers(FolderOf(target));
    const bool ok = packed ? RunUnpack(context_, source, target) : CopyFileThroughTemporary(source, target);
    if (!ok) WriteLog(context_, FormatText("Do patch file: %s to %s failed!", source.c_str(), target.c_str()));
    return ok;
}

void PatchJob::SweepLeftovers(const std::string& folder)
{
    // A run killed in the middle of a copy leaves its temporary beside the target for good;
    // the next run that writes into the folder takes it away.
    if (folder.empty() || !sweptFolders_.insert(folder).second) return;
    RemoveLeftoverTemporaries(folder, false);
}

bool PatchJob::CopyResourceTree(const std::string& folder, const std::string& sourceRoot,
                                const std::string& targetRoot, bool fontFolder)
{
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &found));
    if (!search) return true;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!CopyResourceTree(path, sourceRoot, targetRoot, fontFolder)) return false;
            continue;
        }
        const std::string target = ReplaceAllText(path, sourceRoot, targetRoot, IsAnsiLeadByte);
        if (!InstallResourceFile(path, target) && !fontFolder) return false;
    } while (FindNextFileA(search.get(), &found));
    return true;
}
