// The copy primitive every file of a pack passes through, and the walk over a folder resource.
#include "patch/patch_job.h"

#include <cstdio>

#include "common/text/format.h"
#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "patch/file_operations.h"
#include "patch/patch_log.h"
#include "patch/system_queries.h"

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

// Copies `source` to a temporary file beside `target` and moves it over `target`. A full disk
// or a read error during the copy leaves the old target whole; a target that cannot be replaced
// (locked by another program, access denied) stays as it was. The temporary never outlives a
// failure.
bool ReplaceFileSafely(const std::string& source, const std::string& target)
{
    std::string folder = FolderOf(target);
    if (folder.empty()) folder = ".";
    // A short name of this process's own: the copy refuses to overwrite, so two runs (or a
    // leftover of a killed one) never share a temporary.
    std::string temporary;
    // The copy takes the source's attributes, so a read-only payload file makes a read-only
    // temporary.
    auto discard = [&temporary](DWORD error) {
        SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temporary.c_str());
        SetLastError(error);
        return false;
    };
    for (unsigned n = 0;; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "\\~tvp%lx%x.tmp", GetCurrentProcessId(), n);
        temporary = folder + name;
        if (CopyFileA(source.c_str(), temporary.c_str(), TRUE)) break;
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        if (taken && n < 64) continue;
        // What a failed copy left of our own temporary goes; a name that was taken is not ours.
        if (taken) {
            SetLastError(error);
            return false;
        }
        return discard(error);
    }
    if (!MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return discard(GetLastError());
    }
    return true;
}

}  // namespace

bool PatchJob::InstallResourceFile(const std::string& source, std::string target)
{
    const bool packed = EndsWith(source, kPackedSuffix, kPackedSuffixLength);
    if (packed) target = ReplaceAllText(target, kPackedSuffix, ".jar", IsAnsiLeadByte);

    const bool existed = FileExists(target);
    if (existed) {
        ClearFileAttributes(target);
    } else {
        // Recorded before the copy: a file that a failed copy may have half made is still the
        // patch's to remove.
        newFiles.push_back(target);
        const std::string folder = FolderOf(target);
        if (!folder.empty() && !FileExists(folder) && !CreateFolderChain(folder)) return false;
    }

    const bool ok = packed ? RunUnpack(source, target) : ReplaceFileSafely(source, target);
    if (!ok) WriteLog(FormatText("Do patch file: %s to %s failed!", source.c_str(), target.c_str()));
    return ok;
}

void PatchJob::CopyResourceTree(const std::string& folder, const std::string& targetRoot)
{
    if (!copyOk) return;
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &found));
    if (!search) return;
    // Fonts in use by the system cannot be replaced; a font pack still installs the others.
    const bool fontFolder = currentSource.find("FontsDefault") != std::string::npos ||
                            currentSource.find("FontsOthers") != std::string::npos;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CopyResourceTree(path, targetRoot);
            continue;
        }
        const std::string target = ReplaceAllText(path, currentSource, targetRoot, IsAnsiLeadByte);
        copyOk = true;
        if (!InstallResourceFile(path, target) && !fontFolder) {
            copyOk = false;
            return;
        }
    } while (copyOk && FindNextFileA(search.get(), &found));
}
