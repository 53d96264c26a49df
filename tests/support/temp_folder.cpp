/*
 * Makes, reads, lists and removes real files and folders through the ANSI Windows calls.
 * TempFolder claims a folder that did not exist before and gives it to RemoveTree at its end.
 * MakeTree builds on CreateFolders and WriteFileBytes, while FilesBelow gathers the contents
 * through ReadFileBytes, so a test can lay out a tree and compare it afterwards. Folder paths are
 * expected without a closing backslash, since the functions add their own.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "common/win/unique_resource.h"

namespace {

// "测试 目录" in GBK: a blank and double-byte characters in every test path.
constexpr char kFolderStem[] = "\xb2\xe2\xca\xd4 \xc4\xbf\xc2\xbc";

}  // namespace

TempFolder::TempFolder()
{
    char temp[MAX_PATH + 1] = {};
    DWORD length = GetTempPathA(MAX_PATH, temp);
    std::string base(temp, length);
    if (!base.empty() && base.back() == '\\') base.pop_back();
    // Ticks and process id give a starting number that differs between runs, and a taken name
    // moves on to the next: 1234567 gives 34567, then 34568. Any other error ends the search with
    // path_ empty, which the destructor takes as nothing to remove.
    for (unsigned n = GetTickCount() ^ GetCurrentProcessId();; ++n) {
        std::string candidate = base + "\\" + kFolderStem + " " + std::to_string(n % 100000);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TempFolder::~TempFolder()
{
    if (!path_.empty()) RemoveTree(path_);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // A short write counts as failure too.
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::string ReadFileBytes(const std::string& path)
{
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::string();
    std::string bytes;
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    return bytes;
}

bool CreateFolders(const std::string& path)
{
    if (CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
    size_t slash = path.find_last_of('\\');
    // Stops at the drive root: in "C:\a" the last backslash is at 2. For "C:\a\b" it is at 4, so
    // "C:\a" is made first and then "b" in it.
    if (slash == std::string::npos || slash < 3) return false;
    return CreateFolders(path.substr(0, slash)) && CreateDirectoryA(path.c_str(), nullptr);
}

void RemoveTree(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // DeleteFileA and RemoveDirectoryA refuse read-only items, so the attribute is cleared first.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
        return;
    }
    // A folder link is not entered, or the files of its target would be deleted; RemoveDirectoryA
    // below takes away just the link.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAA found;
        UniqueFindHandle search(FindFirstFileA((path + "\\*").c_str(), &found));
        if (search) {
            do {
                std::string name = found.cFileName;
                if (name != "." && name != "..") RemoveTree(path + "\\" + name);
            } while (FindNextFileA(search.get(), &found));
        }
    }
    RemoveDirectoryA(path.c_str());
}

namespace {

// `relative` is empty or ends in a backslash, so "sub\" and "a.txt" join to the key "sub\a.txt".
// Empty folders leave no entry in `files`.
void CollectFiles(const std::string& folder, const std::string& relative, std::map<std::string, std::string>& files)
{
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &entry));
    if (!search) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CollectFiles(folder + "\\" + name, relative + name + "\\", files);
        } else {
            files[relative + name] = ReadFileBytes(folder + "\\" + name);
        }
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace

std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    CollectFiles(folder, "", files);
    return files;
}

std::string PatternBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps, which keeps the sequence the same on each run. Seed 0 starts from
    // state 1; the first step gives 1103527590, whose bits 16 to 23 make the byte 0xC6. The lowest
    // bits are passed over because they repeat after few steps in this kind of generator.
    unsigned state = seed * 2654435761u + 1;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!search) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search.get(), &found));
    // The search order depends on the file system; sorting gives tests a fixed order to compare
    // with.
    std::sort(names.begin(), names.end());
    return names;
}

void MakeTree(const std::string& root, const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        const std::string path = root + "\\" + entry;
        // An entry must not be empty, as back() needs a character. "a\" makes the folder "a";
        // "a\b.txt" makes "a" and then a file containing "a\b.txt".
        if (entry.back() == '\\') {
            ASSERT_TRUE(CreateFolders(path.substr(0, path.size() - 1))) << path;
        } else {
            ASSERT_TRUE(CreateFolders(path.substr(0, path.find_last_of('\\')))) << path;
            ASSERT_TRUE(WriteFileBytes(path, entry)) << path;
        }
    }
}
