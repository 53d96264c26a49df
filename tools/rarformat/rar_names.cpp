/*
 * Judges entry names as GBK bytes and rewrites their separators, keeping no state between calls.
 * CheckEntryName first rejects names with a bad start, then walks the rest once and hands each
 * piece between separators to CheckComponent; the first problem ends the walk. WithBackslashes
 * steps over double-byte characters in the same way but validates nothing, so it relies on a name
 * that has already passed the check.
 */
#include "tools/rarformat/rar_names.h"

#include <cstddef>

namespace rar {
namespace {

bool IsSeparator(unsigned char byte)
{
    return byte == '\\' || byte == '/';
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folds `text` only, so `upper` must already be in capitals: "con" matches "CON", but an `upper`
// of "con" would match nothing.
bool EqualsUpper(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Upper(text[i]) != upper[i]) return false;
    }
    return true;
}

// Windows opens a device for these names whatever extension follows and whatever dots and
// blanks end the base name ("nul.txt", "Con .log").
bool IsDeviceName(std::string_view component)
{
    // Without a dot, find gives npos and substr keeps the whole component. "Con .log" is cut to
    // "Con ", then the loop trims it to "Con".
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (EqualsUpper(base, device)) return true;
    }
    // Exactly four bytes are needed, so "com1" is refused while "COM0" and "COM10" pass.
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
        (EqualsUpper(base.substr(0, 3), "COM") || EqualsUpper(base.substr(0, 3), "LPT"))) {
        return true;
    }
    return false;
}

bool IsInvalidCharacter(unsigned char byte)
{
    switch (byte) {
    case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return true;
    default:
        return byte < 0x20;
    }
}

// The order matters: the empty test keeps back() defined, and ".." has to be caught before the
// test for a final dot, which would otherwise report it as kDotOrBlankEnd.
NameProblem CheckComponent(std::string_view component)
{
    if (component.empty()) return NameProblem::kEmptyComponent;
    if (component == "..") return NameProblem::kParentComponent;
    if (component.back() == '.' || component.back() == ' ') return NameProblem::kDotOrBlankEnd;
    if (IsDeviceName(component)) return NameProblem::kDeviceName;
    return NameProblem::kNone;
}

} // namespace

NameProblem CheckEntryName(std::string_view name)
{
    if (name.empty()) return NameProblem::kEmpty;
    const auto first = static_cast<unsigned char>(name[0]);
    if (IsSeparator(first)) return NameProblem::kAbsolute;
    // Tested ahead of the walk, where the ':' of "C:x" would be answered as kInvalidCharacter
    // instead.
    if (name.size() >= 2 && name[1] == ':' && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
        return NameProblem::kDriveLetter;
    }
    // One walk over whole characters: single bytes are checked and split on, double-byte
    // characters are only checked for a valid second byte.
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsGbkLeadByte(byte)) {
            if (i + 1 >= name.size() || !IsGbkTrailByte(static_cast<unsigned char>(name[i + 1]))) {
                return NameProblem::kBadGbk;
            }
            i += 2;
            continue;
        }
        // GBK lead bytes run from 0x81 to 0xFE, so these two are the only values above 0x7F that
        // can still get here.
        if (byte == 0x80 || byte == 0xFF) return NameProblem::kBadGbk;
        if (IsSeparator(byte)) {
            // For "a\..\b" this checks "a" at index 1, moves `start` to 2, and refuses ".." at
            // index 4.
            const NameProblem problem = CheckComponent(name.substr(start, i - start));
            if (problem != NameProblem::kNone) return problem;
            start = i + 1;
        } else if (IsInvalidCharacter(byte)) {
            return NameProblem::kInvalidCharacter;
        }
        ++i;
    }
    // The last component has no separator after it to trigger its check. For "a\" `start` equals
    // the size, substr gives an empty view, and the answer is kEmptyComponent.
    return CheckComponent(name.substr(start));
}

const char* DescribeNameProblem(NameProblem problem)
{
    switch (problem) {
    case NameProblem::kNone: return "a valid name";
    case NameProblem::kEmpty: return "an empty name";
    case NameProblem::kAbsolute: return "an absolute path";
    case NameProblem::kDriveLetter: return "a drive letter";
    case NameProblem::kEmptyComponent: return "an empty path component";
    case NameProblem::kParentComponent: return "a \"..\" component";
    case NameProblem::kDotOrBlankEnd: return "a component ending in a dot or a blank";
    case NameProblem::kDeviceName: return "a device name";
    case NameProblem::kInvalidCharacter: return "a character Windows names cannot hold";
    case NameProblem::kBadGbk: return "bytes that are no GBK text";
    }
    // Reached only by a value outside the enumerators.
    return "an unknown problem";
}

std::string WithBackslashes(std::string_view name)
{
    std::string result(name);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const auto byte = static_cast<unsigned char>(result[i]);
        // A lead byte at the very end has no partner to skip and is left as it is.
        if (IsGbkLeadByte(byte) && i + 1 < result.size()) {
            ++i;
        } else if (byte == '/') {
            result[i] = '\\';
        }
    }
    return result;
}

} // namespace rar
