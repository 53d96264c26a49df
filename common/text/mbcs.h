#pragma once
// Byte strings in the system's ANSI code page. On the target systems that is GBK, where the
// second byte of a double-byte character may have the value of an ASCII delimiter ('\\', '[',
// '=', ';'); searches for delimiters therefore step over whole characters. The lead-byte test
// is passed in, so the rules run natively too: the Windows build passes the code page's own.

#include <cstddef>
#include <string>
#include <string_view>

// Whether a byte begins a double-byte character.
using LeadByteTest = bool (*)(unsigned char);

// GBK (code page 936) as the target systems have it, without asking the system: 0x81..0xFE begin
// a double-byte character, and 0x40..0xFE except 0x7F may follow one. For what reads GBK away
// from those systems: the build machine's tools and the portable tests.
inline bool IsGbkLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

inline bool IsGbkTrailByte(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Position of the first `delimiter` in `text` at or after `from` that is not the second byte of
// a double-byte character; npos when there is none.
inline size_t FindDelimiter(std::string_view text, char delimiter, LeadByteTest isLeadByte, size_t from = 0)
{
    size_t i = 0;
    while (i < text.size()) {
        if (i >= from && text[i] == delimiter) return i;
        if (isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            i += 2;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

// Position of the last such `delimiter` in `text`; npos when there is none.
inline size_t FindLastDelimiter(std::string_view text, char delimiter, LeadByteTest isLeadByte)
{
    size_t last = std::string_view::npos;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == delimiter) last = i;
        if (isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            i += 2;
        } else {
            ++i;
        }
    }
    return last;
}

// Position of the first `part` in `text` at or after `from` that starts at a character
// boundary; npos when there is none (an empty `part` is found at `from` itself when that is a
// boundary).
inline size_t FindText(std::string_view text, std::string_view part, LeadByteTest isLeadByte, size_t from = 0)
{
    size_t i = 0;
    while (i <= text.size()) {
        if (i >= from && text.compare(i, part.size(), part) == 0) return i;
        if (i == text.size()) break;
        i += isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return std::string_view::npos;
}

// Whether `text` contains `part` starting at a character boundary.
inline bool ContainsText(std::string_view text, std::string_view part, LeadByteTest isLeadByte)
{
    return FindText(text, part, isLeadByte) != std::string_view::npos;
}

// Replaces every occurrence of `from` in `text` by `to`, exact and case-sensitive. Only matches
// that begin on a character boundary count, so the second byte of a GBK character followed by
// the rest of a path is never taken for the start of `from`.
inline std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to,
                                  LeadByteTest isLeadByte)
{
    if (from.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            result.append(to);
            i += from.size();
            continue;
        }
        size_t step = isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        result.append(text.substr(i, step));
        i += step;
    }
    return result;
}
