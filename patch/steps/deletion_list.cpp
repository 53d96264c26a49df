// The [delfile] entries of a pack: files and folders the new version no longer needs. A pack comes
// from outside, and what it deletes cannot be restored: an entry that would take a whole drive,
// the suite, the system's folders or the pack itself with it is refused and only logged.
#include "patch/steps/patch_job.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/text/format.h"
#include "common/win/ansi.h"
#include "common/win/file_tree.h"
#include "common/win/unique_resource.h"
#include "patch/descriptor_rules.h"
#include "patch/descriptor_work.h"
#include "patch/file_operations.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

namespace {

// Where a folder lies on its volume, whatever names lead to it.
struct FolderIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool known = false;

    bool SameAs(const FolderIdentity& other) const
    {
        return known && other.known && volume == other.volume && indexHigh == other.indexHigh &&
               indexLow == other.indexLow;
    }
};

FolderIdentity IdentityOf(const std::string& path)
{
    FolderIdentity identity;
    // Only the attributes are read; the sharing lets every other user of the folder go on.
    UniqueHandle folder(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!folder.valid() || !GetFileInformationByHandle(folder.get(), &information)) return identity;
    identity.volume = information.dwVolumeSerialNumber;
    identity.indexHigh = information.nFileIndexHigh;
    identity.indexLow = information.nFileIndexLow;
    identity.known = true;
    return identity;
}

// `path` (absolute) as the file system tells paths apart: the full path with "." steps and
// slashes resolved and the long names of the parts that exist, without trailing separators, in
// upper case (the system's own case folding, double-byte characters included).
std::string ComparablePath(const std::string& path)
{
    std::string comparable = WithoutTrailingSeparators(path, IsAnsiLeadByte);
    // A bare drive stays as it is: its full path would be that drive's current folder.
    if (!(comparable.size() == 2 && comparable[1] == ':')) {
        char buffer[MAX_PATH * 2];
        DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
        if (length > 0 && length < sizeof buffer) comparable.assign(buffer, length);
        length = GetLongPathNameA(comparable.c_str(), buffer, sizeof buffer);
        if (length > 0 && length < sizeof buffer) comparable.assign(buffer, length);
        comparable = WithoutTrailingSeparators(comparable, IsAnsiLeadByte);
    }
    if (!comparable.empty()) CharUpperBuffA(&comparable[0], static_cast<DWORD>(comparable.size()));
    return comparable;
}

// Whether a comparable path names a whole volume: a drive ("C:") or a network share
// ("\\server\share", or the server alone).
bool IsVolumeRoot(const std::string& comparable)
{
    if (comparable.size() == 2 && comparable[1] == ':') return true;
    if (comparable.size() < 2 || comparable[0] != '\\' || comparable[1] != '\\') return false;
    const size_t serverEnd = FindDelimiter(comparable, '\\', IsAnsiLeadByte, 2);
    return serverEnd == std::string::npos ||
           FindDelimiter(comparable, '\\', IsAnsiLeadByte, serverEnd + 1) == std::string::npos;
}

// Whether comparable `folder` is `kept` or holds it at any depth. A byte-equal start ends on a
// character boundary of both, so the byte after it in `kept` is a real separator.
bool IsOrHolds(const std::string& folder, const std::string& kept)
{
    if (kept.compare(0, folder.size(), folder) != 0) return false;
    return kept.size() == folder.size() || kept[folder.size()] == '\\';
}

// A folder a deletion list never removes, nor any folder that holds it.
struct KeptFolder {
    std::string comparable;
    FolderIdentity identity;
};

// The folders of the run and of the system that a deletion list must leave standing: the suite's
// install folder, the Windows, system and fonts folders, the Java runtime the run uses and the
// pack's own folder (its payload is installed after the deletions).
std::vector<KeptFolder> KeptFolders(const RunContext& context)
{
    const std::string windows = GetWindowsFolder();
    std::vector<std::string> folders = {context.installDir, windows, windows + "\\Fonts", context.javaHome,
                                        context.programFolder};
    // Asked directly: GetSystemFolder's box belongs to a path that names the folder.
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folders.emplace_back(system, length);

    std::vector<KeptFolder> kept;
    for (const std::string& folder : folders) {
        // "0" is a Java runtime the run has not got; nothing relative can be compared.
        if (!IsAbsoluteWithoutParentStep(folder, IsAnsiLeadByte)) continue;
        kept.push_back(KeptFolder{ComparablePath(folder), IdentityOf(folder)});
    }
    return kept;
}

bool IsLink(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Why the deletion list may not act on the expanded `path`; null when it may.
const char* RefusalOf(const std::string& path, const std::vector<KeptFolder>& kept)
{
    // A wildcard would make a lookup find some other entry ('*' and '?' are never second bytes of
    // a GBK character).
    if (path.find_first_of("*?") != std::string::npos) return "it holds a wildcard";
    if (!IsAbsoluteWithoutParentStep(path, IsAnsiLeadByte)) return "it is no absolute path without \"..\"";
    // As written first, so that a share's root is never asked about on the network ('/' is never
    // the second byte of a GBK character either); then as the system resolves it ("C:\.").
    std::string written = path;
    std::replace(written.begin(), written.end(), '/', '\\');
    if (IsVolumeRoot(WithoutTrailingSeparators(written, IsAnsiLeadByte))) return "it names a whole drive";
    const std::string comparable = ComparablePath(path);
    if (IsVolumeRoot(comparable)) return "it names a whole drive";
    for (const KeptFolder& folder : kept) {
        if (IsOrHolds(comparable, folder.comparable)) return "it names a folder the suite or Windows needs";
    }
    // A name the text does not give away (a short name, a link on the way there) is caught by
    // where it leads. A path that is a link itself goes as a link and never reaches its target.
    if (!IsLink(GetFileAttributesA(path.c_str()))) {
        const FolderIdentity identity = IdentityOf(path);
        for (const KeptFolder& folder : kept) {
            if (identity.SameAs(folder.identity)) return "it names a folder the suite or Windows needs";
        }
    }
    return nullptr;
}

}  // namespace

void PatchJob::ParseDelFileSection()
{
    // Entries beyond the highest one present cannot exist: a larger count is told once.
    const ListLength length = ReadListLength(DescriptorFile(patchIni_), "delfile", "delfile_num", {"file"});
    if (length.LargerThanEntries()) {
        WriteLog(context_, FormatText("!delfile_num=%lld is larger than the entries of [delfile]: %d read.",
                                      static_cast<long long>(length.declared), length.read));
    }
    const std::vector<KeptFolder> kept = KeptFolders(context_);
    for (int n = 1; n <= delFileCount_; ++n) {
        const std::string key = "file" + std::to_string(n);
        std::string path = patchIni_.GetFileString("delfile", key, "0");
        if (path == "0") {
            WriteLog(context_, "!Get del file " + key + " error,ignore...");
            continue;
        }
        // The system could not name its system folder (its box is shown): the path means nothing.
        const char* refusal = ExpandPlaceholders(context_, path) ? RefusalOf(path, kept) : "WINSYSTEMDIR is unknown";
        if (refusal != nullptr) {
            WriteLog(context_, "!Del file " + key + "=" + path + " is refused: " + refusal);
            continue;
        }
        deleteList_.push_back(std::move(path));
    }
}

void PatchJob::DeleteListedFiles()
{
    for (const std::string& path : deleteList_) {
        // The lookup of a search: a path with a trailing separator is not found, and stays.
        if (!FileExists(path)) continue;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (IsLink(attributes)) {
            // A link belongs to whoever made it: it goes as a link. Entering it or clearing its
            // attributes would reach what it points to. A folder link that stays is not told, as
            // a folder that stays is not.
            const bool removed = folder ? RemoveDirectoryA(path.c_str()) != FALSE : DeleteFileA(path.c_str()) != FALSE;
            if (!removed && !folder) WriteLog(context_, "!!Delete file: " + path + " failed!\n");
            continue;
        }
        if (folder) {
            // A read-only folder cannot be removed, so its attributes go first, as the emptying
            // does for every folder inside. Links inside are removed as links; what cannot be
            // deleted is logged by the emptying, which stops there.
            ClearFileAttributes(context_, path);
            DeleteFolderContents(context_, path);
            RemoveDirectoryA(path.c_str());
            continue;
        }
        ClearFileAttributes(context_, path);
        if (!DeleteFileA(path.c_str())) WriteLog(context_, "!!Delete file: " + path + " failed!\n");
    }
}
