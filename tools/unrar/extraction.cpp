#include "tools/unrar/extraction.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tools/rarformat/crc32.h"
#include "tools/rarformat/rar_reader.h"
#include "tools/unrar/archive_file.h"
#include "tools/unrar/open_file_rename.h"

namespace {

// Entry names are GBK whatever code page the machine runs in: the packs are made for machines
// that use 936, and converting explicitly keeps the names right on any other.
constexpr UINT kArchiveCodePage = 936;
constexpr std::size_t kWriteChunk = 1024 * 1024;
constexpr DWORD kFileAttributesKept =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

bool IsDiskFull(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
}

// `bytes` of the archive's code page as UTF-16, converted with `flags`; false for no bytes or
// bytes the conversion refuses.
bool Convert(const std::string& bytes, DWORD flags, std::wstring& wide)
{
    if (bytes.empty()) return false;
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(kArchiveCodePage, flags, bytes.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.assign(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(kArchiveCodePage, flags, bytes.data(), size, &wide[0], length);
    return true;
}

// An entry name as the file system takes it; false when the bytes are no GBK.
bool Widen(const std::string& gbk, std::wstring& wide)
{
    return Convert(gbk, MB_ERR_INVALID_CHARS, wide);
}

// A name for messages when the bytes are not GBK: what converts, with replacement characters.
std::wstring WidenForMessage(const std::string& bytes)
{
    if (bytes.empty()) return std::wstring();
    std::wstring wide;
    return Convert(bytes, 0, wide) ? wide : std::wstring(L"?");
}

std::wstring WidenAscii(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The destination as an absolute path with the long-path prefix ("\\?\C:\dest",
// "\\?\UNC\server\share\dest"), so that deep packs are not held to MAX_PATH, without a trailing
// separator. Empty when the system cannot make it absolute.
std::wstring LongPathOf(const std::wstring& path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed) return std::wstring();
    full.resize(length);
    while (!full.empty() && full.back() == L'\\') full.pop_back();
    if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

FILETIME FileTimeOfDosTime(std::uint32_t dosTime, bool& valid)
{
    // A DOS time is the wall-clock time of the machine that made the archive, read as local time.
    FILETIME local = {};
    FILETIME utc = {};
    valid = DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime & 0xFFFF), &local) &&
            LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

class Extraction {
public:
    Extraction(const std::wstring& archivePath, const std::wstring& destination)
        : archivePath_(archivePath), destination_(destination)
    {
    }

    ExtractionResult Run()
    {
        if (!ReadHeaders() || !CheckExistingFolders() || !CreateDestination()) return result_;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const bool done = entries_[i].isFolder ? EnsureFolder(names_[i], i) : ExtractFile(i);
            if (!done) return result_;
            ++(entries_[i].isFolder ? result_.folders : result_.files);
        }
        // Folders last and deepest first: writing their content would change their times, and a
        // read-only folder attribute is set once nothing more goes in.
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].isFolder && !FinishFolder(i)) return result_;
        }
        return result_;
    }

private:
    // A folder that no entry has made yet is missing until it is made.
    enum class FolderState { kMissing, kExists };

    bool Fail(ExitCode code, std::size_t entry, const std::wstring& message, DWORD error)
    {
        result_.code = code;
        if (entry < names_.size()) result_.entry = names_[entry];
        result_.message = message;
        result_.error = error;
        return false;
    }

    bool ReadHeaders()
    {
        if (!archive_.Open(archivePath_)) {
            return Fail(ExitCode::kOpenError, SIZE_MAX, L"cannot open the archive", GetLastError());
        }
        const rar::ReadResult read = rar::ReadArchive(archive_, entries_);
        if (!read.ok()) {
            // A failure before an entry's name was read names the archive and the block's offset.
            result_.entry = WidenForMessage(read.name);
            result_.code = read.failure == rar::ReadFailure::kBadName ? ExitCode::kUnsafeEntry : ExitCode::kFatal;
            result_.message = WidenAscii(rar::DescribeReadFailure(read));
            if (result_.entry.empty()) result_.message += L" (at offset " + std::to_wstring(read.offset) + L")";
            result_.error = read.failure == rar::ReadFailure::kReadError ? GetLastError() : 0;
            return false;
        }
        if (entries_.empty()) return Fail(ExitCode::kNoFiles, SIZE_MAX, L"the archive holds no entry", 0);
        names_.resize(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!Widen(entries_[i].name, names_[i])) {
                result_.entry = WidenForMessage(entries_[i].name);
                result_.code = ExitCode::kUnsafeEntry;
                result_.message = L"the name is no GBK text";
                return false;
            }
        }
        return true;
    }

    std::wstring PathOf(const std::wstring& name) const { return root_ + L"\\" + name; }

    // Learns the state of every folder the entries go into, from the top: a folder that exists
    // must be a real folder, not a junction or symbolic link that would lead the writes out of
    // the destination. Below a missing folder nothing exists, so nothing more is asked.
    bool CheckFolderChain(const std::wstring& folder, std::size_t entry)
    {
        std::size_t end = 0;
        bool missing = false;
        while (end != std::wstring::npos) {
            end = folder.find(L'\\', end + 1);
            const std::wstring prefix = folder.substr(0, end);
            auto known = folders_.find(prefix);
            if (known != folders_.end()) {
                missing = known->second == FolderState::kMissing;
                continue;
            }
            if (missing) {
                folders_.emplace(prefix, FolderState::kMissing);
                continue;
            }
            const DWORD attributes = GetFileAttributesW(PathOf(prefix).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                const DWORD error = GetLastError();
                if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                    return Fail(ExitCode::kCreateError, entry, L"cannot look at the folder " + prefix, error);
                }
                missing = true;
                folders_.emplace(prefix, FolderState::kMissing);
                continue;
            }
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                return Fail(ExitCode::kUnsafeEntry, entry,
                            L"the path goes through a junction or symbolic link (" + prefix + L")", 0);
            }
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return Fail(ExitCode::kCreateError, entry, L"a file stands where the folder " + prefix + L" goes",
                            ERROR_ALREADY_EXISTS);
            }
            folders_.emplace(prefix, FolderState::kExists);
        }
        return true;
    }

    bool CheckExistingFolders()
    {
        root_ = LongPathOf(destination_);
        if (root_.empty()) return Fail(ExitCode::kCreateError, SIZE_MAX, L"cannot name the destination", GetLastError());
        // A drive root is asked for as "X:\", not as the drive's device "X:".
        const std::wstring asked = root_.back() == L':' ? root_ + L"\\" : root_;
        const DWORD attributes = GetFileAttributesW(asked.c_str());
        destinationExists_ = attributes != INVALID_FILE_ATTRIBUTES;
        if (destinationExists_ && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Fail(ExitCode::kCreateError, SIZE_MAX, L"the destination is a file", ERROR_ALREADY_EXISTS);
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::wstring& name = names_[i];
            const std::size_t last = name.rfind(L'\\');
            const std::wstring folder = entries_[i].isFolder ? name : (last == std::wstring::npos ? L"" : name.substr(0, last));
            if (folder.empty()) continue;
            if (!destinationExists_) {
                folders_.emplace(folder, FolderState::kMissing);
                continue;
            }
            if (!CheckFolderChain(folder, i)) return false;
        }
        return true;
    }

    bool CreateDestination()
    {
        if (destinationExists_) return true;
        // Every missing level, from the first one that is not there.
        std::vector<std::wstring> levels;
        std::wstring path = root_;
        while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            levels.push_back(path);
            const std::size_t last = path.rfind(L'\\');
            if (last == std::wstring::npos || last < 7) break;
            path.resize(last);
        }
        for (std::size_t i = levels.size(); i-- > 0;) {
            if (!CreateDirectoryW(levels[i].c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                const DWORD error = GetLastError();
                return Fail(IsDiskFull(error) ? ExitCode::kWriteError : ExitCode::kCreateError, SIZE_MAX,
                            L"cannot create the destination", error);
            }
        }
        return true;
    }

    // Creates the missing folders of `folder`'s chain; those this run made are not looked at again.
    bool EnsureFolder(const std::wstring& folder, std::size_t entry)
    {
        auto known = folders_.find(folder);
        if (known != folders_.end() && known->second == FolderState::kExists) return true;
        std::size_t end = 0;
        while (end != std::wstring::npos) {
            end = folder.find(L'\\', end + 1);
            const std::wstring prefix = folder.substr(0, end);
            FolderState& state = folders_[prefix];
            if (state == FolderState::kExists) continue;
            if (!CreateDirectoryW(PathOf(prefix).c_str(), nullptr)) {
                const DWORD error = GetLastError();
                if (error != ERROR_ALREADY_EXISTS) {
                    return Fail(IsDiskFull(error) ? ExitCode::kWriteError : ExitCode::kCreateError, entry,
                                L"cannot create the folder " + prefix, error);
                }
                // Made by someone else since the check (or named twice in another case): looked at
                // as any folder that was there.
                const DWORD attributes = GetFileAttributesW(PathOf(prefix).c_str());
                if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    return Fail(ExitCode::kCreateError, entry, L"a file stands where the folder " + prefix + L" goes",
                                ERROR_ALREADY_EXISTS);
                }
                if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                    return Fail(ExitCode::kUnsafeEntry, entry,
                                L"the path goes through a junction or symbolic link (" + prefix + L")", 0);
                }
            }
            state = FolderState::kExists;
        }
        return true;
    }

    // A new file beside the target that no one else has: "~unrar<process>_<n>.tmp".
    UniqueHandle CreateTemporary(const std::wstring& folderPath, DWORD attributes, std::wstring& temporary)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = folderPath + L"\\~unrar" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                        std::to_wstring(temporaryNumber_++) + L".tmp";
            // DELETE access: the temporary is renamed through this handle.
            UniqueHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                          attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
            if (file || (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)) return file;
        }
        return UniqueHandle();
    }

    bool ExtractFile(std::size_t i)
    {
        const rar::Entry& entry = entries_[i];
        const std::wstring& name = names_[i];
        const std::size_t last = name.rfind(L'\\');
        if (last != std::wstring::npos && !EnsureFolder(name.substr(0, last), i)) return false;
        const std::wstring target = PathOf(name);
        const std::wstring folderPath = last == std::wstring::npos ? root_ : PathOf(name.substr(0, last));

        // The read-only attribute is set once the file is in place: the temporary must stay
        // removable, and a read-only file cannot be moved over.
        DWORD attributes = entry.attributes & kFileAttributesKept & ~FILE_ATTRIBUTE_READONLY;
        if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
        std::wstring temporary;
        UniqueHandle file = CreateTemporary(folderPath, attributes, temporary);
        if (!file) {
            const DWORD error = GetLastError();
            return Fail(IsDiskFull(error) ? ExitCode::kWriteError : ExitCode::kCreateError, i,
                        L"cannot create the file", error);
        }
        ExitCode code = ExitCode::kSuccess;
        std::wstring message;
        DWORD error = 0;
        std::uint32_t crc = 0;
        std::uint64_t offset = entry.dataOffset;
        std::uint64_t left = entry.size;
        while (left > 0) {
            const unsigned char* data = nullptr;
            const std::size_t part =
                archive_.Data(offset, static_cast<std::size_t>(std::min<std::uint64_t>(left, kWriteChunk)), data);
            if (part == 0) {
                code = ExitCode::kFatal;
                message = L"cannot read the archive";
                error = GetLastError();
                break;
            }
            DWORD written = 0;
            if (!WriteFile(file.get(), data, static_cast<DWORD>(part), &written, nullptr) || written != part) {
                code = ExitCode::kWriteError;
                message = L"cannot write the file";
                error = GetLastError();
                if (error == 0) error = ERROR_DISK_FULL;
                break;
            }
            crc = Crc32Update(crc, data, part);
            offset += part;
            left -= part;
        }
        if (code == ExitCode::kSuccess && crc != entry.crc) {
            code = ExitCode::kCrcError;
            message = L"the data does not match its CRC (the archive is damaged)";
        }
        bool inPlace = false;
        if (code == ExitCode::kSuccess) {
            bool valid = false;
            const FILETIME written = FileTimeOfDosTime(entry.dosTime, valid);
            if (valid) SetFileTime(file.get(), nullptr, nullptr, &written);
            inPlace = MoveOver(file.get(), target);
            if (!inPlace) {
                error = GetLastError();
                code = IsDiskFull(error) ? ExitCode::kWriteError : ExitCode::kCreateError;
                message = L"cannot put the file in place";
            }
        }
        if (!file.close() && code == ExitCode::kSuccess) {
            // The system reported a write it had kept back: the file in place is not whole.
            error = GetLastError();
            code = ExitCode::kWriteError;
            message = L"cannot write the file";
        }
        if (code != ExitCode::kSuccess) {
            DeleteFileW(inPlace ? target.c_str() : temporary.c_str());
            return Fail(code, i, message, error);
        }
        if (entry.attributes & FILE_ATTRIBUTE_READONLY) {
            SetFileAttributesW(target.c_str(), (entry.attributes & kFileAttributesKept));
        }
        return true;
    }

    // Moves the open temporary `file` over `target`. An existing target is replaced even when it
    // is read-only: the attribute is cleared only when the first rename is refused, which spares
    // the attribute query for every new file.
    bool MoveOver(HANDLE file, const std::wstring& target)
    {
        if (renamer_.Rename(file, target)) return true;
        if (GetLastError() != ERROR_ACCESS_DENIED) return false;
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
            (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (!SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
        if (renamer_.Rename(file, target)) return true;
        const DWORD error = GetLastError();
        SetFileAttributesW(target.c_str(), attributes);
        SetLastError(error);
        return false;
    }

    bool FinishFolder(std::size_t i)
    {
        const rar::Entry& entry = entries_[i];
        const std::wstring path = PathOf(names_[i]);
        bool valid = false;
        const FILETIME written = FileTimeOfDosTime(entry.dosTime, valid);
        if (valid) {
            UniqueHandle folder(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            if (folder) SetFileTime(folder.get(), nullptr, nullptr, &written);
        }
        const DWORD attributes = entry.attributes & kFileAttributesKept & ~FILE_ATTRIBUTE_ARCHIVE;
        SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
        return true;
    }

    const std::wstring archivePath_;
    const std::wstring destination_;
    ArchiveFile archive_;
    std::vector<rar::Entry> entries_;
    std::vector<std::wstring> names_;
    std::wstring root_;
    bool destinationExists_ = false;
    std::unordered_map<std::wstring, FolderState> folders_;
    unsigned temporaryNumber_ = 0;
    OpenFileRenamer renamer_;
    ExtractionResult result_;
};

} // namespace

ExtractionResult ExtractArchive(const std::wstring& archivePath, const std::wstring& destination)
{
    return Extraction(archivePath, destination).Run();
}
