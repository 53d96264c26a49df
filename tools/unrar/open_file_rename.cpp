/*
 * Looks up two ntdll functions once, at construction, and renames open files with them. Rename
 * turns the target into an NT name, packs it behind a fixed header in one buffer and passes that
 * with the handle. A failing status becomes the thread's last error.
 */
#include "tools/unrar/open_file_rename.h"

#include <cstring>
#include <vector>

namespace {

// The layouts of ntdll's FILE_RENAME_INFORMATION and IO_STATUS_BLOCK, which the Windows XP
// headers of the cross compiler do not all declare.
struct RenameInformation {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;  // bytes
    WCHAR fileName[1];
};

struct IoStatusBlock {
    // The pointer member widens the union to pointer size, which puts information at offset 8 in a
    // 64-bit build.
    union {
        LONG status;
        PVOID pointer;
    };
    ULONG_PTR information;
};

constexpr int kFileRenameInformation = 10;

// "\\?\C:\x" and "\\?\UNC\server\share\x" as the NT names "\??\C:\x" and "\??\UNC\server\share\x".
std::wstring NtNameOf(const std::wstring& longPath)
{
    if (longPath.compare(0, 4, L"\\\\?\\") == 0) return L"\\??\\" + longPath.substr(4);
    return L"\\??\\" + longPath;
}

} // namespace

OpenFileRenamer::OpenFileRenamer()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Both pointers stay null here, which Rename checks before each use.
    if (ntdll == nullptr) return;
    setInformationFile_ = reinterpret_cast<SetInformationFile>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
    statusToError_ = reinterpret_cast<StatusToError>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
}

bool OpenFileRenamer::Rename(HANDLE file, const std::wstring& target) const
{
    if (setInformationFile_ == nullptr || statusToError_ == nullptr) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    const std::wstring name = NtNameOf(target);
    std::vector<unsigned char> buffer(sizeof(RenameInformation) + name.size() * sizeof(WCHAR));
    auto* information = reinterpret_cast<RenameInformation*>(buffer.data());
    information->replaceIfExists = TRUE;
    // No root directory, because the name is absolute.
    information->rootDirectory = nullptr;
    information->fileNameLength = static_cast<ULONG>(name.size() * sizeof(WCHAR));
    std::memcpy(information->fileName, name.data(), name.size() * sizeof(WCHAR));
    IoStatusBlock status = {};
    const LONG result = setInformationFile_(file, &status, information, static_cast<ULONG>(buffer.size()),
                                            kFileRenameInformation);
    // Failure statuses have the top bit set, so they are negative as a LONG.
    if (result < 0) {
        SetLastError(statusToError_(result));
        return false;
    }
    return true;
}
