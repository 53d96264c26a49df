// The INI file layer of the Windows programs: ANSI file functions, byte strings
// passed through unconverted.

#include "common/ini/ini_file_io.h"

#include <windows.h>

#include "common/win/unique_resource.h"

namespace {

// Reads until the end of the file, for a file that grew while it was read.
bool AppendRest(HANDLE file, std::string& bytes)
{
    char chunk[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        bytes.append(chunk, got);
    }
}

// Reads up to bytes.size() bytes into `bytes`, shrinking it to what the file held.
bool ReadExpected(HANDLE file, std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD wanted = static_cast<DWORD>(bytes.size() - done);
        if (!ReadFile(file, &bytes[done], wanted, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    bytes.resize(done);
    return true;
}

// The file's size when it is known and fits in memory at once, else 0 (the rest is
// then read in chunks).
std::size_t ExpectedSize(HANDLE file)
{
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        return 0;
    }
    return high == 0 ? low : 0;
}

// The folder of `path` for GetTempFileNameA, with its trailing separator. Walks the
// path character by character: in GBK a backslash byte can be the second byte of a
// double-byte character, so searching backwards for 0x5C could split a character.
std::string FolderOf(const std::string& path)
{
    std::size_t folderEnd = 0;
    std::size_t i = 0;
    while (i < path.size()) {
        const char c = path[i];
        if (c == '\\' || c == '/') {
            folderEnd = i + 1;
        } else if (c == ':' && i == 1) {
            folderEnd = i + 1;
        }
        i += IsDBCSLeadByte(static_cast<BYTE>(c)) ? 2 : 1;
    }
    return folderEnd == 0 ? std::string(".") : path.substr(0, folderEnd);
}

bool WriteAll(HANDLE file, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Bounded pieces: very large single writes can fail on 32-bit systems.
        const std::size_t piece = bytes.size() - done < (1u << 20) ? bytes.size() - done : (1u << 20);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(piece), &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool WriteTemporary(const char* temporary, const std::string& bytes)
{
    UniqueHandle file(CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return false;
    }
    const bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
    // A failed close can be the first report of a failed write.
    return file.close() && written;
}

// Moves the finished temporary over the target in one rename.
bool MoveOver(const char* temporary, const std::string& path)
{
    return MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// The rename would replace a read-only file where the caller may write the folder
// (and Wine lets root do it); the attribute is honoured here so that a read-only
// file stays as it is on every system.
bool IsReadOnlyTarget(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

bool ReadIniFileBytes(const std::string& path, std::string& bytes)
{
    // Others may keep reading or writing the file meanwhile, as with fopen.
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return false;
    }
    // Reading straight into the buffer at its final size spares a copy; when the
    // buffer already has that size (the usual reload) resize costs nothing.
    const std::size_t expected = ExpectedSize(file.get());
    bytes.resize(expected);
    if (!ReadExpected(file.get(), bytes)) {
        return false;
    }
    return bytes.size() < expected || AppendRest(file.get(), bytes);
}

bool ReplaceIniFileBytes(const std::string& path, const std::string& bytes)
{
    if (IsReadOnlyTarget(path)) {
        return false;
    }
    const std::string folder = FolderOf(path);
    char temporary[MAX_PATH];
    // The temporary lies beside the target so that the rename stays on one volume.
    if (GetTempFileNameA(folder.c_str(), "ini", 0, temporary) == 0) {
        return false;
    }
    // GetTempFileNameA has created the temporary; from here every failure removes it.
    if (!WriteTemporary(temporary, bytes) || !MoveOver(temporary, path)) {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

bool QueryIniFileStamp(const std::string& path, IniFileStamp& stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.writeTime = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    stamp.askedAt = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return true;
}
