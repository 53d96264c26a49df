#include "common/win/file_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/unique_resource.h"

namespace {

bool IsFolder(const WIN32_FIND_DATAA& entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The temporaries of CopyFileThroughTemporary: "~tvp", the process id in hex, the number in hex,
// ".tmp". The id and the number run together, so every split of the digits is a candidate id.
constexpr char kTemporaryPrefix[] = "~tvp";
constexpr char kTemporarySuffix[] = ".tmp";

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool ProcessRuns(DWORD id)
{
    if (id == GetCurrentProcessId()) return true;
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    // A process that cannot be opened for lack of rights still runs; one that is not there fails
    // with an invalid parameter.
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Whether `name` is a temporary of a process that has ended: of every process id the digits can
// begin with, none runs.
bool IsLeftoverTemporary(const std::string& name)
{
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    const size_t suffix = sizeof kTemporarySuffix - 1;
    if (name.size() < prefix + suffix + 2 || name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0) {
        return false;
    }
    const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
    if (!std::all_of(digits.begin(), digits.end(), IsHexDigit)) return false;
    // The number takes at least one digit; the id at most eight.
    for (size_t idLength = 1; idLength < digits.size() && idLength <= 8; ++idLength) {
        const DWORD id = static_cast<DWORD>(std::strtoul(digits.substr(0, idLength).c_str(), nullptr, 16));
        if (ProcessRuns(id)) return false;
    }
    return true;
}

}  // namespace

bool FileExists(const std::string& path)
{
    // A plain path names one entry, and asking for its attributes answers the same as a search
    // at a fraction of the cost (a search opens and reads the folder). Wildcards, a trailing
    // separator (which a search never finds), a bare drive and "." or ".." go through the search.
    // A network name (\\server\share) answers attributes where a search finds nothing, so it is
    // searched too.
    const char last = path.empty() ? '\\' : path.back();
    const bool network = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    if (!network && path.find_first_of("*?") == std::string::npos && last != '\\' && last != '/' && last != ':' &&
        last != '.') {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA(path.c_str(), &found));
    return search.valid();
}

bool ExactPathExists(const std::string& path)
{
    if (path.empty() || path.size() >= MAX_PATH || path.find_first_of("*?") != std::string::npos) return false;
    // The ANSI calls convert the path to the system's wide form and drop what does not convert: a
    // lone lead byte at the end would name the folder above it.
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0) ==
        0) {
        return false;
    }
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDotEntry(const char* name)
{
    return (name[0] == '.' && name[1] == '\0') || (name[0] == '.' && name[1] == '.' && name[2] == '\0');
}

bool IsLinkEntry(const WIN32_FIND_DATAA& entry)
{
    // Attribute changes through the link's path would reach its target, and descending would
    // empty it.
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool RemoveLinkEntry(const std::string& path, const WIN32_FIND_DATAA& entry)
{
    // RemoveDirectory on a folder link removes the reparse point and not the folder it names;
    // DeleteFile on a file link likewise removes only the link.
    return IsFolder(entry) ? RemoveDirectoryA(path.c_str()) != FALSE : DeleteFileA(path.c_str()) != FALSE;
}

bool DeleteFolderContents(const std::string& folder, const std::function<void(const std::string&)>& prepare,
                          std::string& failedEntry)
{
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &entry));
    if (!search) return true;
    do {
        if (IsDotEntry(entry.cFileName)) continue;
        const std::string path = folder + "\\" + entry.cFileName;
        bool removed = false;
        if (IsLinkEntry(entry)) {
            removed = RemoveLinkEntry(path, entry);
        } else {
            prepare(path);
            if (IsFolder(entry)) {
                if (!DeleteFolderContents(path, prepare, failedEntry)) return false;
                removed = RemoveDirectoryA(path.c_str()) != FALSE;
            } else {
                removed = DeleteFileA(path.c_str()) != FALSE;
            }
        }
        if (!removed) {
            failedEntry = path;
            return false;
        }
    } while (FindNextFileA(search.get(), &entry));
    return true;
}

bool RemoveEmptyFolders(const std::string& folder)
{
    bool holdsFiles = false;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &entry));
    if (!search) return false;
    do {
        if (IsDotEntry(entry.cFileName)) continue;
        const std::string path = folder + "\\" + entry.cFileName;
        if (!IsFolder(entry)) {
            holdsFiles = true;
        } else if (IsLinkEntry(entry)) {
            // A link holds none of this tree's files; it goes as a link, and its target stays.
            RemoveDirectoryA(path.c_str());
        } else if (!RemoveEmptyFolders(path)) {
            // Fails, and is meant to, when files lie deeper down.
            RemoveDirectoryA(path.c_str());
        }
    } while (FindNextFileA(search.get(), &entry));
    return holdsFiles;
}

int RemoveLeftoverTemporaries(const std::string& folder, bool belowToo)
{
    int removed = 0;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &entry));
    if (!search) return 0;
    do {
        if (IsDotEntry(entry.cFileName) || IsLinkEntry(entry)) continue;
        const std::string path = folder + "\\" + entry.cFileName;
        if (IsFolder(entry)) {
            if (belowToo) removed += RemoveLeftoverTemporaries(path, true);
            continue;
        }
        if (!IsLeftoverTemporary(entry.cFileName)) continue;
        // The copy gives the temporary the source's attributes, a read-only one included.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileA(path.c_str())) ++removed;
    } while (FindNextFileA(search.get(), &entry));
    return removed;
}

bool CopyFileThroughTemporary(const std::string& source, const std::string& target)
{
    const size_t slash = FindLastDelimiter(target, '\\', IsAnsiLeadByte);
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string temporary;
    // The copy takes the source's attributes, so a read-only payload file makes a read-only
    // temporary.
    auto discard = [&temporary](DWORD error) {
        SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(temporary.c_str());
        SetLastError(error);
        return false;
    };
    // A short name of this process's own: the copy refuses to overwrite, so two runs (or a
    // leftover of a killed one) never share a temporary.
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
