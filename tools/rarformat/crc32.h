#pragma once
// The CRC-32 of RAR archives (the zip and PNG polynomial, reflected 0xEDB88320, initial and final
// value 0xFFFFFFFF). Headers keep its low 16 bits, file entries all 32.

#include <cstddef>
#include <cstdint>

// Continues the checksum `crc` (0 for a start) over `size` bytes at `data` and answers the new
// checksum: Crc32Update(Crc32Update(0, a), b) is the checksum of a followed by b.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t size);

inline std::uint32_t Crc32(const void* data, std::size_t size)
{
    return Crc32Update(0, data, size);
}
