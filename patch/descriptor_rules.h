#pragma once
// The rules by which Patch reads the entries of a pack's descriptor and decides which of them it
// may act on. Portable, so the tables and the fuzz target run natively too; the Windows side
// reads the descriptor, expands the placeholders with the machine's folders and passes them in.
//
// A descriptor comes from outside: a broken or hostile one must neither make a run endless nor
// reach files outside the pack and outside the folders it names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/ini_text.h"
#include "common/text/mbcs.h"

// The length of a numbered list of the descriptor: resource_num with resource1/path1 ...,
// [package] count with name1 ..., delfile_num with file1 ...
struct ListLength {
    std::int64_t declared = 0;  // the count as written, read in 64 bits (atoi's rules, saturating)
    std::int32_t read = 0;      // the numbers to read: 1 .. read
    // Whether the count promised more entries than the section holds.
    bool LargerThanEntries() const { return declared > read; }
};

// The readers below take the descriptor as any `Descriptor` with the lookups of IniText:
// GetString(section, key, default), GetInt64(section, key, default) and
// HighestNumberedKey(section, prefix). Patch passes the file, whose every lookup sees what the
// file holds at that moment; the tests and the fuzz target pass an IniText.

// Reads the count `countKey` of `section` and bounds it: numbers beyond the highest numbered
// entry present (any of `prefixes` followed by the number) cannot name an entry, so they are not
// read; a count below 1 reads nothing. An entry numbered above the descriptor's count of lines
// does not count as present (HighestNumberedKey): a list written out in full cannot reach it, and
// reading every number up to it would cost a run one lookup for each (resource2000000000 alone).
template <typename Descriptor>
ListLength ReadListLength(Descriptor&& descriptor, std::string_view section, std::string_view countKey,
                          const std::vector<std::string_view>& prefixes)
{
    ListLength length;
    length.declared = descriptor.GetInt64(section, countKey, 0);
    if (length.declared < 1) return length;
    std::int64_t highest = 0;
    for (std::string_view prefix : prefixes) {
        const std::int64_t last = descriptor.HighestNumberedKey(section, prefix);
        if (last > highest) highest = last;
    }
    length.read = static_cast<std::int32_t>(length.declared < highest ? length.declared : highest);
    return length;
}

// One [resource] entry as written: resourceN and pathN ("0" when absent).
struct ResourceEntry {
    std::int32_t number = 0;
    std::string resource;
    std::string path;
    // Whether both keys are there (a value of "0" counts as absent).
    bool Complete() const { return resource != "0" && path != "0"; }
};

// The [resource] entries 1 .. length.read, in order.
template <typename Descriptor>
std::vector<ResourceEntry> ReadResourceEntries(Descriptor&& descriptor, const ListLength& length)
{
    std::vector<ResourceEntry> entries;
    entries.reserve(static_cast<size_t>(length.read));
    for (std::int32_t n = 1; n <= length.read; ++n) {
        const std::string number = std::to_string(n);
        ResourceEntry entry;
        entry.number = n;
        entry.resource = descriptor.GetString("resource", "resource" + number, "0");
        entry.path = descriptor.GetString("resource", "path" + number, "0");
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Whether `relative` (a resourceN) names something inside the pack's resource folder: not empty,
// no drive or stream colon, no leading separator, and no ".." component (nor one that Windows
// reads as "..", such as ".. " or "..."). Backslash and slash both separate components.
bool StaysInsideFolder(std::string_view relative, LeadByteTest isLeadByte);

// Whether `path` (an expanded pathN or install folder) is absolute on this machine, "X:\..." or
// "X:" alone, or a network path "\\server\share...", and holds no ".." component. Device
// paths ("\\.\", "\\?\") are not accepted.
bool IsAbsoluteWithoutParentStep(std::string_view path, LeadByteTest isLeadByte);

// `path` without the backslashes and slashes it ends with (a drive root "C:\" becomes "C:"). A
// separator byte that is the second byte of a double-byte character is part of that character and
// stays.
std::string WithoutTrailingSeparators(std::string path, LeadByteTest isLeadByte);
