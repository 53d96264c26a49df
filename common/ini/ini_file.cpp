#include "common/ini/ini_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/ini/ini_file_io.h"
#include "common/text/ascii.h"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// Whether `text` begins with `prefix`. A lookup runs this on every line of its
// section, so the last and the first byte are tried before the whole: in a list of
// numbered keys (file1, file2 ...) most lines differ there.
inline bool StartsWith(std::string_view text, std::string_view prefix)
{
    const std::size_t n = prefix.size();
    if (text.size() < n) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    return text[n - 1] == prefix[n - 1] && text[0] == prefix[0] && text.compare(0, n, prefix) == 0;
}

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

IniFile::IniFile(std::string path, LeadByteTest isLeadByte)
    : path_(std::move(path)), isLeadByte_(isLeadByte != nullptr ? isLeadByte : NoLeadBytes) {}

IniFile::~IniFile() = default;

bool IniFile::Load()
{
    if (!ReadIniFileBytes(path_, readBuffer_)) {
        opened_ = false;
        return false;
    }
    opened_ = true;
    if (linesMatchBytes_ && readBuffer_ == bytes_) {
        return true;
    }
    bytes_.swap(readBuffer_);
    SplitBytesIntoLines();
    linesMatchBytes_ = true;
    return true;
}

bool IniFile::Save()
{
    std::string bytes = JoinLines(lines_);
    if (!ReplaceIniFileBytes(path_, bytes)) {
        opened_ = false;
        return false;
    }
    opened_ = true;
    // The file now holds these bytes, so the next lookup need not split them again
    // when they give the same lines back.
    bytes_ = std::move(bytes);
    linesMatchBytes_ = SplitsBackUnchanged(lines_);
    return true;
}

std::string IniFile::GetFileString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue)
{
    if (!Load()) {
        return defaultValue;
    }
    const std::size_t header = FindSection(section);
    if (header == kNotFound) {
        return defaultValue;
    }
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const std::string_view line = TrimLeft(lines_[i]);
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            return defaultValue;
        }
        // The cheap prefix test first; it also passes over comments, whose first
        // byte is ';'.
        if (!StartsWith(line, key)) {
            continue;
        }
        // A line without '=' has an empty key here, so only the empty key finds it;
        // a line that holds just the key is an entry for WriteString, not for lookup.
        const std::size_t equals = FindDelimiter(line, '=', isLeadByte_);
        const std::string_view name = equals == kNotFound ? std::string_view() : line.substr(0, equals);
        if (Trim(name) != key) {
            continue;
        }
        return equals == kNotFound ? std::string() : std::string(Trim(line.substr(equals + 1)));
    }
    return defaultValue;
}

std::int32_t IniFile::GetInt(const std::string& section, const std::string& key,
                             std::int32_t defaultValue)
{
    return LeadingInteger<std::int32_t>(GetFileString(section, key, std::to_string(defaultValue)));
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value)
{
    // Both new lines are built before lines_ changes, so arguments that refer into
    // lines_ stay valid until they are used.
    std::string entry = key + "=" + value;
    const std::size_t header = FindSection(section);
    linesMatchBytes_ = false;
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

bool IniFile::WriteInt(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
    return Save();
}

std::size_t IniFile::FindSection(std::string_view section) const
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

std::string_view IniFile::HeaderName(std::string_view trimmed) const
{
    const std::string_view afterBracket = trimmed.substr(1);
    const std::size_t close = FindDelimiter(afterBracket, ']', isLeadByte_);
    if (close == kNotFound) {
        return std::string_view();
    }
    return Trim(afterBracket.substr(0, close));
}

void IniFile::SplitBytesIntoLines()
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
