// Fuzz target for the readers of a pack's descriptor: any bytes as patch.ini, its three numbered
// lists read the way a run reads them, and every resource entry's name and target put through
// the rules that decide whether a run may act on it. Besides the sanitizers it checks:
// - a list's length lies between 0 and its count, and no higher than its highest numbered entry
//   or the descriptor's lines, so that no count or key number makes a run long;
// - the entries read are exactly the numbers 1 .. length;
// - an accepted resource name begins with no separator, holds no ':' and no parent step;
// - an accepted target is a drive path or a share, without a parent step;
// - a placeholder is expanded everywhere, and cutting trailing separators cuts nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/ini_text.h"
#include "common/text/mbcs.h"
#include "patch/descriptor_rules.h"
#include "patch/system_rules.h"

namespace {

bool NoLeadBytes(unsigned char)
{
    return false;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "descriptor_fuzz: %s\n", what);
    std::abort();
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The components of `path` and where each character begins, written out here rather than taken
// from the rules under test: a separator is a '\' or '/' byte that begins a character.
struct Split {
    std::vector<std::string_view> components;
    std::vector<bool> begins;  // per byte: whether a character begins there
};

Split SplitPath(std::string_view path, LeadByteTest isLeadByte)
{
    Split split;
    split.begins.assign(path.size(), false);
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < path.size()) {
        split.begins[i] = true;
        if (IsSeparator(path[i])) {
            split.components.push_back(path.substr(start, i - start));
            start = i + 1;
            ++i;
        } else {
            i += isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size() ? 2 : 1;
        }
    }
    split.components.push_back(path.substr(start));
    return split;
}

// A component Windows reads as "..": only dots and blanks, two dots or more.
bool IsParentStep(std::string_view component)
{
    std::size_t dots = 0;
    for (char c : component) {
        if (c != '.' && c != ' ') {
            return false;
        }
        dots += c == '.' ? 1 : 0;
    }
    return dots >= 2;
}

bool HoldsParentStep(const Split& split)
{
    for (std::string_view component : split.components) {
        if (IsParentStep(component)) {
            return true;
        }
    }
    return false;
}

void CheckResourceName(const std::string& name, LeadByteTest isLeadByte)
{
    if (!StaysInsideFolder(name, isLeadByte)) {
        return;
    }
    if (name.empty() || IsSeparator(name.front())) {
        Fail("StaysInsideFolder accepted an empty name or one beginning with a separator");
    }
    const Split split = SplitPath(name, isLeadByte);
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && split.begins[i]) {
            Fail("StaysInsideFolder accepted a name holding ':'");
        }
    }
    if (HoldsParentStep(split)) {
        Fail("StaysInsideFolder accepted a parent step");
    }
}

void CheckTarget(const std::string& path, LeadByteTest isLeadByte)
{
    if (!IsAbsoluteWithoutParentStep(path, isLeadByte)) {
        return;
    }
    const Split split = SplitPath(path, isLeadByte);
    if (HoldsParentStep(split)) {
        Fail("IsAbsoluteWithoutParentStep accepted a parent step");
    }
    // "X:" and a separator or nothing; or two separators and a server that is no device namespace.
    const std::string_view first = split.components.front();
    const bool drive = first.size() == 2 && first[1] == ':' &&
                       ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z'));
    const bool share = split.components.size() >= 3 && first.empty() && split.components[1].empty() &&
                       !split.components[2].empty() && split.components[2] != "." && split.components[2] != "?";
    if (!drive && !share) {
        Fail("IsAbsoluteWithoutParentStep accepted a path that is neither a drive path nor a share");
    }
}

void CheckTrailingSeparators(const std::string& path, LeadByteTest isLeadByte)
{
    const std::string cut = WithoutTrailingSeparators(path, isLeadByte);
    if (cut.size() > path.size() || path.compare(0, cut.size(), cut) != 0) {
        Fail("WithoutTrailingSeparators changed more than the end");
    }
    const Split split = SplitPath(path, isLeadByte);
    for (std::size_t i = cut.size(); i < path.size(); ++i) {
        if (!IsSeparator(path[i]) || !split.begins[i]) {
            Fail("WithoutTrailingSeparators cut what is no separator");
        }
    }
    if (!cut.empty() && IsSeparator(cut.back()) && split.begins[cut.size() - 1]) {
        Fail("WithoutTrailingSeparators left a separator at the end");
    }
}

// The machine's folders, one of them with GBK names.
const PlaceholderValues& Folders()
{
    static const PlaceholderValues values = [] {
        PlaceholderValues v;
        v.javaHome = "C:\\Program Files\\Tavo\\Jre";
        v.installDir = "D:\\\xb0\xb2\xd7\xb0\\Tavo";
        v.windowsFolder = "C:\\WINDOWS";
        v.systemFolder = "c:\\windows\\system32";
        return v;
    }();
    return values;
}

const char* PlaceholderText(Placeholder placeholder)
{
    switch (placeholder) {
    case Placeholder::JavaHome:
        return "JAVA_HOME";
    case Placeholder::TargetDir:
        return "TARGETDIR";
    case Placeholder::WinDir:
        return "WINDIR";
    case Placeholder::WinSystemDir:
        return "WINSYSTEMDIR";
    case Placeholder::WinFontsDir:
        return "WINFONTSDIR";
    case Placeholder::None:
        break;
    }
    return nullptr;
}

std::string Expanded(const std::string& path)
{
    std::string expanded = path;
    const Placeholder found = FirstPlaceholderIn(path, IsGbkLeadByte);
    ExpandPlaceholdersWith(expanded, Folders(), IsGbkLeadByte);
    if (found == Placeholder::None) {
        if (expanded != path) {
            Fail("a path without placeholders changed");
        }
        return expanded;
    }
    // None of the folders holds a placeholder's text, so none of the one found may be left.
    if (ContainsText(expanded, PlaceholderText(found), IsGbkLeadByte)) {
        Fail("a placeholder is left after its expansion");
    }
    return expanded;
}

// Whether `key` of `section` has an entry: no single default can tell, since a value may be any
// text.
bool HasEntry(const IniText& text, std::string_view section, const std::string& key)
{
    const std::string s(section);
    return text.GetString(s, key, "\x01") != "\x01" || text.GetString(s, key, "\x02") != "\x02";
}

bool HasNumberedEntry(const IniText& text, std::string_view section, const std::vector<std::string_view>& prefixes,
                      std::int64_t number)
{
    for (std::string_view prefix : prefixes) {
        if (HasEntry(text, section, std::string(prefix) + std::to_string(number))) {
            return true;
        }
    }
    return false;
}

// The number in "<blanks>prefix<digits><blanks>=..." as strtoll reads the digits, or 0.
std::int64_t NumberAfter(std::string_view line, std::string_view prefix)
{
    const std::size_t equals = line.find('=');
    std::string key(line.substr(0, equals == std::string_view::npos ? 0 : equals));
    const std::size_t first = key.find_first_not_of(" \t\r\v\f");
    const std::size_t last = key.find_last_not_of(" \t\r\v\f");
    key = first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
        key.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
        return 0;
    }
    return std::strtoll(key.c_str() + prefix.size(), nullptr, 10);
}

ListLength CheckedLength(const IniText& descriptor, std::string_view section, std::string_view countKey,
                         const std::vector<std::string_view>& prefixes)
{
    const ListLength length = ReadListLength(descriptor, section, countKey, prefixes);
    std::int32_t highest = 0;
    for (std::string_view prefix : prefixes) {
        const std::int32_t h = descriptor.HighestNumberedKey(section, prefix);
        highest = h > highest ? h : highest;
    }
    const std::int64_t lines = static_cast<std::int64_t>(descriptor.lines().size());
    if (length.read < 0 || length.read > (length.declared < 0 ? 0 : length.declared)) {
        Fail("a list's length lies outside 0 .. its count");
    }
    if (length.read > highest) {
        Fail("a list's length lies above its highest numbered entry");
    }
    if (length.read > lines) {
        Fail("a list's length lies above the descriptor's lines");
    }
    // The bounds cut no entry off that the count and the lines let a list reach, and a shortened
    // list ends on an entry.
    if (length.read > 0 && length.read < length.declared &&
        !HasNumberedEntry(descriptor, section, prefixes, length.read)) {
        Fail("a shortened list does not end on an entry");
    }
    // Every number a line of the text seems to carry after a prefix is a candidate; the lookup
    // decides whether it names an entry of the list.
    const std::int64_t reach = length.declared < lines ? length.declared : lines;
    for (const std::string& line : descriptor.lines()) {
        for (std::string_view prefix : prefixes) {
            const std::int64_t n = NumberAfter(line, prefix);
            if (n > length.read && n <= reach && HasNumberedEntry(descriptor, section, prefixes, n)) {
                Fail("an entry within the count and the descriptor's lines is not read");
            }
        }
    }
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    IniText descriptor(IsGbkLeadByte);
    descriptor.Assign(bytes);

    const ListLength resources = CheckedLength(descriptor, "resource", "resource_num", {"resource", "path"});
    const std::vector<ResourceEntry> entries = ReadResourceEntries(descriptor, resources);
    if (entries.size() != static_cast<std::size_t>(resources.read)) {
        Fail("the entries read are not the list's length");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ResourceEntry& entry = entries[i];
        if (entry.number != static_cast<std::int32_t>(i + 1)) {
            Fail("the entries are not numbered 1 .. length in order");
        }
        for (LeadByteTest isLeadByte : {IsGbkLeadByte, NoLeadBytes}) {
            CheckResourceName(entry.resource, isLeadByte);
            CheckTarget(entry.path, isLeadByte);
        }
        const std::string target = Expanded(entry.path);
        for (LeadByteTest isLeadByte : {IsGbkLeadByte, NoLeadBytes}) {
            CheckTarget(target, isLeadByte);
            CheckTrailingSeparators(target, isLeadByte);
        }
    }

    // The other two lists are read one lookup per number, as the run's steps read them.
    const ListLength packages = CheckedLength(descriptor, "package", "count", {"name"});
    for (std::int32_t n = 1; n <= packages.read; ++n) {
        CheckResourceName(descriptor.GetString("package", "name" + std::to_string(n), "0"), IsGbkLeadByte);
    }
    const ListLength deletions = CheckedLength(descriptor, "delfile", "delfile_num", {"file"});
    for (std::int32_t n = 1; n <= deletions.read; ++n) {
        const std::string file = Expanded(descriptor.GetString("delfile", "file" + std::to_string(n), "0"));
        CheckTarget(file, IsGbkLeadByte);
        CheckTrailingSeparators(file, IsGbkLeadByte);
    }
    return 0;
}
