#include "common/version/product_version.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/text/ascii.h"

namespace {

// The parts between the dots, empty ones included: n dots give n + 1 parts.
std::vector<std::string_view> SplitAtDots(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// The numbers begin at the first one-character part (the major number is a single
// digit in every shipped version); without such a part they begin at the first.
std::size_t StartIndex(const std::vector<std::string_view>& parts)
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].size() == 1) {
            return i;
        }
    }
    return 0;
}

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsServicePackPrefix(std::string_view part)
{
    return part.size() >= 2 && (part[0] == 'S' || part[0] == 's') && (part[1] == 'P' || part[1] == 'p');
}

// Classifies one part after the release part; the tests run in this order, so SP12
// is a service pack although it is four characters long.
void ApplySuffix(std::string_view part, ProductVersion& out)
{
    if (IsServicePackPrefix(part)) {
        out.servicePack = LeadingInteger<int>(part.substr(2));
        return;
    }
    if (part.size() == 4) {
        // A four-character part without two leading capitals is passed over.
        if (IsCapital(part[0]) && IsCapital(part[1])) {
            out.region = std::string(part.substr(0, 2));
            out.regionNumber = LeadingInteger<int>(part.substr(2));
        }
        return;
    }
    if (part.size() == 2 && (part[0] == 'A' || part[0] == 'B' || part[0] == 'T' || part[0] == 'L')) {
        out.letterCode = std::string(part);
        return;
    }
    if (part.size() < 6) {
        out.suffixNumber = LeadingInteger<int>(part);
        return;
    }
    out.irregular = true;
}

}  // namespace

bool ParseProductVersion(const std::string& text, ProductVersion& out)
{
    if (std::count(text.begin(), text.end(), '.') < 3) {
        return false;
    }
    const std::vector<std::string_view> parts = SplitAtDots(text);
    out = ProductVersion{};
    out.major = -1;
    out.minor = -1;
    out.build = -1;
    out.regionNumber = -1;
    out.servicePack = -1;
    out.suffixNumber = -1;

    const std::size_t start = StartIndex(parts);
    out.irregular = start != 0;
    // A late start leaves fewer than four parts for the numbers (10.11.1.12 starts
    // at its third part); the fields without a part keep their reset values.
    const std::size_t count = parts.size();
    if (start < count) {
        out.major = LeadingInteger<int>(parts[start]);
    }
    if (start + 1 < count) {
        out.minor = LeadingInteger<int>(parts[start + 1]);
    }
    if (start + 2 < count) {
        out.build = LeadingInteger<long>(parts[start + 2]);
    }
    if (start + 3 < count) {
        out.release = std::string(parts[start + 3]);
    }
    for (std::size_t i = start + 4; i < count; ++i) {
        ApplySuffix(parts[i], out);
    }
    return true;
}
