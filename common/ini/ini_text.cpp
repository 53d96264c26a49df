#include "common/ini/ini_text.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/text/ascii.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

bool NoLeadBytes(unsigned char)
{
    return false;
}

// The bytes Save writes for `lines`: each line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& line : lines) {
        size += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// Whether splitting JoinLines(lines) gives `lines` back; it does not when a value
// written with WriteString carried an LF, which the next reload splits off.
bool SplitsBackUnchanged(const std::vector<std::string>& lines)
{
    return std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find('\n') != std::string::npos;
    });
}

}  // namespace

IniText::IniText(LeadByteTest isLeadByte) : isLeadByte_(isLeadByte != nullptr ? isLeadByte : NoLeadBytes) {}

void IniText::Assign(std::string& bytes)
{
    if (linesMatchBytes_ && bytes == bytes_) {
        return;
    }
    bytes_.swap(bytes);
    SplitBytesIntoLines();
    index_.clear();
    linesMatchBytes_ = true;
}

std::string IniText::Bytes() const
{
    return JoinLines(lines_);
}

void IniText::MarkSaved(std::string bytes)
{
    bytes_ = std::move(bytes);
    linesMatchBytes_ = SplitsBackUnchanged(lines_);
}

bool IniText::EntryKey(std::string_view line, std::string_view& key) const
{
    // A line without '=' has an empty key here, so only the empty key finds it; a line that
    // holds just the key is an entry for WriteString, not for lookup.
    const std::size_t equals = FindDelimiter(line, '=', isLeadByte_);
    key = equals == kNotFound ? std::string_view() : Trim(line.substr(0, equals));
    return equals != kNotFound;
}

const IniText::SectionIndex& IniText::IndexOf(std::string_view section) const
{
    auto found = index_.find(std::string(section));
    if (found != index_.end()) {
        return found->second;
    }
    SectionIndex& index = index_[std::string(section)];
    const std::size_t header = FindSection(section);
    if (header == kNotFound) {
        return index;
    }
    index.present = true;
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const std::string_view line = TrimLeft(lines_[i]);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            break;
        }
        // The first line of a key is the one a lookup finds; later ones are shadowed.
        std::string_view name;
        EntryKey(line, name);
        index.firstLine.emplace(std::string(name), i);
    }
    return index;
}

std::string IniText::GetString(std::string_view section, std::string_view key, const std::string& defaultValue) const
{
    // A lookup finds the first line of the section whose key (the text before its first '=',
    // trimmed; empty for a line without '=') is `key`. A descriptor is looked up thousands of
    // times on one reading, so each section's keys are indexed on its first lookup.
    const SectionIndex& index = IndexOf(section);
    if (!index.present) {
        return defaultValue;
    }
    const auto found = index.firstLine.find(std::string(key));
    if (found == index.firstLine.end()) {
        return defaultValue;
    }
    const std::string_view line = TrimLeft(lines_[found->second]);
    const std::size_t equals = FindDelimiter(line, '=', isLeadByte_);
    return equals == kNotFound ? std::string() : std::string(Trim(line.substr(equals + 1)));
}

std::int32_t IniText::GetInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    return LeadingInteger<std::int32_t>(GetString(section, key, std::to_string(defaultValue)));
}

std::int64_t IniText::GetInt64(std::string_view section, std::string_view key, std::int64_t defaultValue) const
{
    return LeadingInteger<std::int64_t>(GetString(section, key, std::to_string(defaultValue)));
}

std::int32_t IniText::HighestNumberedKey(std::string_view section, std::string_view prefix) const
{
    // The section's index holds every key a lookup can find, so it answers without a new scan.
    const SectionIndex& index = IndexOf(section);
    // A key numbered above the lines is damage (resource2000000000 alone, say), not the end of a
    // list: counting it would make the reader look up two thousand million numbers.
    const std::int64_t limit = static_cast<std::int64_t>(
        std::min<std::size_t>(lines_.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
    std::int32_t highest = 0;
    for (const auto& entry : index.firstLine) {
        const std::string_view key = entry.first;
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string_view digits = key.substr(prefix.size());
        // Only the spelling a lookup of "prefix" + std::to_string(N) finds counts.
        if (digits.size() > 10 || digits.front() == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const std::int64_t number = LeadingInteger<std::int64_t>(digits);
        if (number <= limit && number > highest) {
            highest = static_cast<std::int32_t>(number);
        }
    }
    return highest;
}

void IniText::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // Both new lines are built before lines_ changes, so arguments that refer into
    // lines_ stay valid until they are used.
    std::string entry = key + "=" + value;
    const std::size_t header = FindSection(section);
    linesMatchBytes_ = false;
    index_.clear();
    if (header == kNotFound) {
        std::string headerLine = "[" + section + "]";
        lines_.push_back(std::move(headerLine));
        lines_.push_back(std::move(entry));
        return;
    }
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const std::string_view line = TrimLeft(lines_[i]);
        if (line.empty()) {
            continue;
        }
        // A line holding ';' is passed over wherever the ';' stands: it is never
        // replaced and never ends the section, even when it looks like a header.
        if (FindDelimiter(line, ';', isLeadByte_) != kNotFound) {
            continue;
        }
        if (line.front() == '[') {
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), std::move(entry));
            return;
        }
        // Unlike lookup, a line without '=' is all key, so a line holding only the
        // key is that key's entry and gets replaced.
        const std::size_t equals = FindDelimiter(line, '=', isLeadByte_);
        if (Trim(line.substr(0, equals)) == key) {
            lines_[i] = std::move(entry);
            return;
        }
    }
    lines_.push_back(std::move(entry));
}

std::size_t IniText::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = TrimLeft(lines_[i]);
        if (line.empty() || line.front() != '[') {
            continue;
        }
        if (HeaderName(line) == section) {
            return i;
        }
    }
    return kNotFound;
}

std::string_view IniText::HeaderName(std::string_view trimmed) const
{
    const std::string_view afterBracket = trimmed.substr(1);
    const std::size_t close = FindDelimiter(afterBracket, ']', isLeadByte_);
    if (close == kNotFound) {
        return std::string_view();
    }
    return Trim(afterBracket.substr(0, close));
}

void IniText::SplitBytesIntoLines()
{
    const std::size_t terminated = static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n'));
    const bool unterminatedLast = !bytes_.empty() && bytes_.back() != '\n';
    // Resizing and assigning in place reuses the strings' buffers from the last split.
    lines_.resize(terminated + (unterminatedLast ? 1 : 0));
    std::size_t start = 0;
    for (std::string& line : lines_) {
        std::size_t end = bytes_.find('\n', start);
        std::size_t next = end + 1;
        if (end == std::string::npos) {
            end = bytes_.size();
            next = end;
        } else if (end > start && bytes_[end - 1] == '\r') {
            // Only the CR of a CR LF pair is part of the terminator; a lone CR stays.
            --end;
        }
        line.assign(bytes_, start, end - start);
        start = next;
    }
}
