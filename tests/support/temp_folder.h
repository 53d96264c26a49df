#pragma once
// Real folders and files for the Windows tests.

#include <map>
#include <string>
#include <vector>

// A new folder below the temporary folder, named with a blank and Chinese characters (GBK) as
// users' folders often are; removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // `name` below the folder ("a\b.txt").
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// Creates or truncates `path` with exactly `bytes`; false when that fails.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The bytes of `path`; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Creates `path` and the folders above it.
bool CreateFolders(const std::string& path);
// Removes a file or a whole folder tree (read-only files included); links are removed as links.
void RemoveTree(const std::string& path);
// The names directly in `folder`, files and folders, "." and ".." left out, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// Makes the files and folders of `entries` below `root`, with the folders above them: a name
// ending in a backslash is an empty folder, any other a file holding its own name. A failure is
// the calling test's (a fatal assertion in this function).
void MakeTree(const std::string& root, const std::vector<std::string>& entries);
// Every file below `folder` with its bytes, by its path relative to `folder` ("sub\\a.txt").
std::map<std::string, std::string> FilesBelow(const std::string& folder);
// `size` bytes of a fixed pattern that differs for each `seed`: the same on every run.
std::string PatternBytes(size_t size, unsigned seed);
