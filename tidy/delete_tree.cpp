#include "tidy/delete_tree.h"

#include <windows.h>

#include "common/win/unique_resource.h"
#include "tidy/tidy_rules.h"

namespace {

// `path` holds the folder's path, `length` bytes of an area of kTidyTextSize; each entry's path
// is formed behind it in the same area and the folder's path is ended again before it returns,
// so the whole tree is walked with one area however deep it goes.
void DeleteTreeAt(char* path, size_t length)
{
    static constexpr char kEveryEntry[] = "\\*.*";
    if (length + sizeof kEveryEntry > kTidyTextSize) return;
    for (size_t i = 0; i < sizeof kEveryEntry; ++i) path[length + i] = kEveryEntry[i];
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA(path, &entry));
    path[length] = '\0';
    if (!search) return;
    do {
        // Skips "." and "..", and every name its owners keep by beginning it with a dot.
        if (entry.cFileName[0] == '.') continue;
        size_t nameLength = 0;
        while (entry.cFileName[nameLength] != '\0') ++nameLength;
        const size_t entryLength = length + 1 + nameLength;
        if (entryLength >= kTidyTextSize) continue;
        path[length] = '\\';
        for (size_t i = 0; i <= nameLength; ++i) path[length + 1 + i] = entry.cFileName[i];

        const DWORD attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // Gone already, or not ours to read: passed over.
        } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link belongs to someone else: removed as a link, never entered, and its attributes
            // left alone, since a change made through its path can reach what it points to.
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryA(path);
            } else {
                DeleteFileA(path);
            }
        } else {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTreeAt(path, entryLength);
            } else {
                DeleteFileA(path);
            }
        }
        path[length] = '\0';
    } while (FindNextFileA(search.get(), &entry));
    // The search holds the folder open: it is closed before the folder can go.
    search.reset();
    RemoveDirectoryA(path);
}

}  // namespace

void DeleteTree(const char* folder)
{
    char path[kTidyTextSize];
    size_t length = 0;
    while (folder[length] != '\0') {
        if (length + 1 >= kTidyTextSize) return;
        path[length] = folder[length];
        ++length;
    }
    path[length] = '\0';
    DeleteTreeAt(path, length);
}
