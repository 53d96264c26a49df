#include "patch/descriptor_rules.h"

#include <algorithm>
#include <limits>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Windows drops the dots and blanks that end a path component, so a component of dots and
// blanks with at least two dots walks up like "..".
bool IsParentStep(std::string_view component)
{
    if (std::count(component.begin(), component.end(), '.') < 2) return false;
    return std::all_of(component.begin(), component.end(), [](char c) { return c == '.' || c == ' '; });
}

// Whether any component of `path` (split at separators that begin a character) is a parent step.
bool HoldsParentStep(std::string_view path, LeadByteTest isLeadByte)
{
    size_t start = 0;
    size_t i = 0;
    while (i <= path.size()) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (IsParentStep(path.substr(start, i - start))) return true;
            start = i + 1;
            ++i;
            continue;
        }
        i += isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size() ? 2 : 1;
    }
    return false;
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool StaysInsideFolder(std::string_view relative, LeadByteTest isLeadByte)
{
    if (relative.empty() || IsSeparator(relative.front())) return false;
    // A colon names a drive ("C:x") or a stream of a file; neither is a file of the pack.
    if (FindDelimiter(relative, ':', isLeadByte) != std::string_view::npos) return false;
    return !HoldsParentStep(relative, isLeadByte);
}

bool IsAbsoluteWithoutParentStep(std::string_view path, LeadByteTest isLeadByte)
{
    const bool drive = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':' &&
                       (path.size() == 2 || IsSeparator(path[2]));
    bool network = false;
    if (!drive && path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // A server name, not the device namespaces "\\.\" and "\\?\".
        const size_t serverEnd = path.find_first_of("\\/", 2);
        const std::string_view server = path.substr(2, serverEnd == std::string_view::npos ? serverEnd : serverEnd - 2);
        network = !server.empty() && server != "." && server != "?";
    }
    if (!drive && !network) return false;
    return !HoldsParentStep(path, isLeadByte);
}

std::string WithoutTrailingSeparators(std::string path, LeadByteTest isLeadByte)
{
    // Only separators that begin a character go: the second byte of a GBK character may be 0x5C,
    // and cutting any byte after a lead byte would leave that lead byte to take the next one. One
    // pass finds where the last character that is no separator ends.
    size_t keep = 0;
    size_t i = 0;
    while (i < path.size()) {
        const size_t step = isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size() ? 2 : 1;
        if (step == 2 || !IsSeparator(path[i])) keep = i + step;
        i += step;
    }
    path.erase(keep);
    return path;
}
