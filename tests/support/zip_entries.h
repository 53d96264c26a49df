#pragma once
// The entry names of a zip archive (a jar), read from its central directory, so that tests
// compare what an archive holds rather than its size.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The little-endian number of `width` bytes at `at`.
inline std::uint32_t LittleEndianAt(const std::string& bytes, size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The entry names of the archive `bytes`, sorted, a name twice kept twice; empty when it has no
// central directory.
inline std::vector<std::string> ZipEntryNames(const std::string& bytes)
{
    std::vector<std::string> names;
    if (bytes.size() < 22) return names;
    size_t end = bytes.size() - 22;
    while (end > 0 && bytes.compare(end, 4, "PK\x05\x06") != 0) --end;
    if (bytes.compare(end, 4, "PK\x05\x06") != 0) return names;
    const std::uint32_t count = LittleEndianAt(bytes, end + 10, 2);
    size_t at = LittleEndianAt(bytes, end + 16, 4);
    for (std::uint32_t i = 0; i < count && at + 46 <= bytes.size(); ++i) {
        if (bytes.compare(at, 4, "PK\x01\x02") != 0) break;
        const std::uint32_t nameLength = LittleEndianAt(bytes, at + 28, 2);
        const std::uint32_t extraLength = LittleEndianAt(bytes, at + 30, 2);
        const std::uint32_t commentLength = LittleEndianAt(bytes, at + 32, 2);
        names.push_back(bytes.substr(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;
    }
    std::sort(names.begin(), names.end());
    return names;
}
