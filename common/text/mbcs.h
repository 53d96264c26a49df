#pragma once
// Byte strings in the system's ANSI code page. On the target systems that is GBK, where the
// second byte of a double-byte character may have the value of an ASCII delimiter ('\\', '[',
// '=', ';'); searches for delimiters therefore step over whole characters. The lead-byte test
// is passed in, so the rules run natively too: the Windows build passes the code page's own.

#include <cstddef>
#include <string_view>

// Whether a byte begins a double-byte character.
using LeadByteTest = bool (*)(unsigned char);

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
