/*
 * Builds RAR archives in memory and reads file headers back. Each header begins as BlockStart's
 * seven bytes with checksum and size still zero, gets its fields in a fixed order, and is finished
 * by Seal, which must come last because it measures and sums the complete bytes. EncodeArchive
 * joins the start, the entries made by StoredFile and Folder, and the end. DecodeFileHeader takes
 * a file header apart by the same offsets, so a change to the layout must be made on both sides.
 * Two further functions pack and unpack DOS times.
 */
#include "tools/rarformat/rar_format.h"

#include "tools/rarformat/crc32.h"

namespace rar {
namespace {

// Low byte first, whatever the host's byte order; bits above the 16th are dropped.
void Put16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// 0x12345678 is written as 78 56 34 12.
void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Writes HEAD_SIZE at bytes 5-6 and HEAD_CRC at bytes 0-1 of a complete header.
void Seal(std::string& header)
{
    const auto size = static_cast<std::uint32_t>(header.size());
    header[5] = static_cast<char>(size & 0xFF);
    header[6] = static_cast<char>(size >> 8);
    // The sum starts at byte 2 and so covers the size, which is why the size is written first.
    const std::uint32_t crc = Crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    header[0] = static_cast<char>(crc & 0xFF);
    header[1] = static_cast<char>(crc >> 8);
}

// Two bytes of checksum, one of type, two of flags and two of size; Seal relies on these
// positions.
std::string BlockStart(std::uint8_t type, std::uint16_t flags)
{
    std::string header;
    Put16(header, 0);
    header.push_back(static_cast<char>(type));
    Put16(header, flags);
    Put16(header, 0);
    return header;
}

} // namespace

std::string EncodeArchiveStart()
{
    // Taken by the array's size, so a zero byte would not end it.
    std::string out(kMarker, sizeof kMarker);
    std::string main = BlockStart(kMainBlock, 0);
    Put16(main, 0);  // RESERVED1
    Put32(main, 0);  // RESERVED2
    Seal(main);
    return out + main;
}

std::string EncodeFileHeader(const FileHeader& h)
{
    // One size beyond 32 bits is enough for both high halves to be written. A packSize of
    // 0x100000005 is stored as 5 here and 1 in the high half.
    const bool large = h.packSize > 0xFFFFFFFFu || h.unpackedSize > 0xFFFFFFFFu;
    std::uint16_t flags = static_cast<std::uint16_t>(h.extraFlags | kLongBlock);
    if (h.isFolder) flags |= kFileFolder;
    if (large) flags |= kFileLarge;
    std::string header = BlockStart(kFileBlock, flags);
    Put32(header, static_cast<std::uint32_t>(h.packSize));
    Put32(header, static_cast<std::uint32_t>(h.unpackedSize));
    header.push_back(static_cast<char>(h.hostOs));
    Put32(header, h.crc);
    Put32(header, h.dosTime);
    header.push_back(static_cast<char>(h.unpackVersion));
    header.push_back(static_cast<char>(h.method));
    Put16(header, static_cast<std::uint32_t>(h.name.size()));
    Put32(header, h.attributes);
    // The high halves stand between the attributes and the name, where DecodeFileHeader looks for
    // them at 32 and 36.
    if (large) {
        Put32(header, static_cast<std::uint32_t>(h.packSize >> 32));
        Put32(header, static_cast<std::uint32_t>(h.unpackedSize >> 32));
    }
    header += h.name;
    Seal(header);
    return header;
}

std::string EncodeArchiveEnd()
{
    std::string end = BlockStart(kEndBlock, kSkipIfUnknown);
    Seal(end);
    return end;
}

bool DecodeFileHeader(std::string_view bytes, FileHeader& h, std::uint16_t& flags)
{
    // Must come before the reads at fixed offsets below.
    if (bytes.size() < kFileHeaderFixedSize) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The view must be exactly one header: the size stored in it has to equal the bytes given.
    if (p[2] != kFileBlock || Read16(p + 5) != bytes.size()) return false;
    // Set before the remaining tests, so a false answer may still have changed it; h is not
    // touched until all tests have passed.
    flags = Read16(p + 3);
    std::uint64_t packSize = Read32(p + 7);
    std::uint64_t unpackedSize = Read32(p + 11);
    std::size_t nameAt = kFileHeaderFixedSize;
    if (flags & kFileLarge) {
        if (bytes.size() < kFileHeaderFixedSize + kFileHeaderLargeSize) return false;
        packSize |= static_cast<std::uint64_t>(Read32(p + 32)) << 32;
        unpackedSize |= static_cast<std::uint64_t>(Read32(p + 36)) << 32;
        nameAt += kFileHeaderLargeSize;
    }
    const std::size_t nameSize = Read16(p + 26);
    if (nameAt + nameSize > bytes.size()) return false;
    h.name.assign(bytes.substr(nameAt, nameSize));
    // A folder is one particular value of the whole masked field, so a single bit would not decide
    // it.
    h.isFolder = (flags & kFileDictionaryMask) == kFileFolder;
    h.packSize = packSize;
    h.unpackedSize = unpackedSize;
    h.hostOs = p[15];
    h.crc = Read32(p + 16);
    h.dosTime = Read32(p + 20);
    h.unpackVersion = p[24];
    h.method = p[25];
    h.attributes = Read32(p + 28);
    // Bits that EncodeFileHeader sets by itself are taken out, and extraFlags keeps the others for
    // encoding the header again.
    std::uint16_t derived = kLongBlock | kFileLarge;
    if (h.isFolder) derived |= kFileFolder;
    h.extraFlags = static_cast<std::uint16_t>(flags & ~derived);
    return true;
}

ArchiveEntry StoredFile(std::string name, std::string data, std::uint32_t attributes, std::uint32_t dosTime)
{
    ArchiveEntry entry;
    entry.header.name = std::move(name);
    // Both sizes are equal because the data is stored uncompressed. Size and checksum are taken
    // before the data is moved away below.
    entry.header.packSize = entry.header.unpackedSize = data.size();
    entry.header.crc = Crc32(data.data(), data.size());
    entry.header.attributes = attributes;
    entry.header.dosTime = dosTime;
    entry.data = std::move(data);
    return entry;
}

ArchiveEntry Folder(std::string name, std::uint32_t attributes, std::uint32_t dosTime)
{
    ArchiveEntry entry;
    entry.header.name = std::move(name);
    entry.header.isFolder = true;
    entry.header.attributes = attributes;
    entry.header.dosTime = dosTime;
    return entry;
}

std::string EncodeArchive(const std::vector<ArchiveEntry>& entries)
{
    std::string out = EncodeArchiveStart();
    for (const ArchiveEntry& entry : entries) {
        out += EncodeFileHeader(entry.header);
        // Appended as it is: packSize has to equal its length, or a reader will not find the next
        // header.
        out += entry.data;
    }
    return out + EncodeArchiveEnd();
}

std::uint32_t DosTimeFromFields(int year, int month, int day, int hour, int minute, int second)
{
    // The year has seven bits, 1980 to 2107. Earlier years become 1 January 1980, later ones the
    // last moment that can be stored, 31 December 2107, 23:59:58. The other fields are not limited
    // and must be in range.
    if (year < 1980) return (1u << 5 | 1u) << 16;
    if (year > 2107) return (127u << 25 | 12u << 21 | 31u << 16) | (23u << 11 | 59u << 5 | 29u);
    const std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
    // Seconds are kept in steps of two: 07:08:09 is stored with 4 and comes back as 07:08:08.
    const std::uint32_t time = static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2);
    return date << 16 | time;
}

DosTimeFields FieldsOfDosTime(std::uint32_t dosTime)
{
    // Fields are passed on unchecked: a dosTime of 0 gives 1980 with month 0 and day 0.
    const std::uint32_t date = dosTime >> 16;
    const std::uint32_t time = dosTime & 0xFFFF;
    return {static_cast<int>(1980 + (date >> 9)), static_cast<int>((date >> 5) & 15), static_cast<int>(date & 31),
            static_cast<int>(time >> 11), static_cast<int>((time >> 5) & 63), static_cast<int>((time & 31) * 2)};
}

} // namespace rar
