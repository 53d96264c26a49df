#pragma once
// The ASCII rules every text reader of the system shares: what a blank is, trimming, and reading
// a leading decimal number the way atoi does, without its undefined behaviour.

#include <limits>
#include <string_view>

// The blanks of the C locale's isspace, spelled out so that no locale and no sign extension of a
// GBK byte can change what counts.
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline std::string_view TrimLeft(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return text.substr(start);
}

inline std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return text.substr(0, end);
}

// The number at the start of `text` as atoi reads it: leading blanks, an optional sign, then
// digits up to the first other character; no digits give 0, and a number too large for T gives
// the nearest end of T's range.
template <typename T>
T LeadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range reaches the minimum of T.
    constexpr T kMin = std::numeric_limits<T>::min();
    T value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const T digit = static_cast<T>(text[i] - '0');
        value = value < (kMin + digit) / 10 ? kMin : static_cast<T>(value * 10 - digit);
    }
    if (negative) return value;
    return value < -std::numeric_limits<T>::max() ? std::numeric_limits<T>::max() : static_cast<T>(-value);
}
