#pragma once
// The payload archive's format: RAR 4 (the block layout of RAR 1.5 to 4.x), entries stored
// without compression (method 0x30), names in GBK without the unicode-name flag, every header
// and every file's data CRC-checked. This file holds the block layout and the encoder the
// archive writer uses; rar_reader.h parses it back.
//
// Every block starts with HEAD_CRC (2 bytes: the low 16 bits of the CRC-32 over the header from
// HEAD_TYPE on), HEAD_TYPE (1), HEAD_FLAGS (2) and HEAD_SIZE (2, the whole header); a block with
// LONG_BLOCK in its flags is followed by ADD_SIZE bytes of data. All numbers are little-endian.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rar {

// The marker block every RAR 1.5-4.x archive starts with.
inline constexpr char kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

inline constexpr std::uint8_t kMainBlock = 0x73;
inline constexpr std::uint8_t kFileBlock = 0x74;
inline constexpr std::uint8_t kNewSubBlock = 0x7A;
inline constexpr std::uint8_t kEndBlock = 0x7B;

// Flags of every block.
inline constexpr std::uint16_t kLongBlock = 0x8000;       // ADD_SIZE follows, and that much data
inline constexpr std::uint16_t kSkipIfUnknown = 0x4000;

// Flags of the main header.
inline constexpr std::uint16_t kMainVolume = 0x0001;      // one part of a split archive
inline constexpr std::uint16_t kMainSolid = 0x0008;
inline constexpr std::uint16_t kMainEncryptedHeaders = 0x0080;

// Flags of a file header.
inline constexpr std::uint16_t kFileSplitBefore = 0x0001;
inline constexpr std::uint16_t kFileSplitAfter = 0x0002;
inline constexpr std::uint16_t kFileEncrypted = 0x0004;
inline constexpr std::uint16_t kFileSolid = 0x0010;
inline constexpr std::uint16_t kFileDictionaryMask = 0x00E0;  // all three set: a folder
inline constexpr std::uint16_t kFileFolder = 0x00E0;
inline constexpr std::uint16_t kFileLarge = 0x0100;       // HIGH_PACK_SIZE and HIGH_UNP_SIZE follow
inline constexpr std::uint16_t kFileUnicodeName = 0x0200;
inline constexpr std::uint16_t kFileSalt = 0x0400;        // only encrypted entries carry a salt
inline constexpr std::uint16_t kFileExtTime = 0x1000;

inline constexpr std::uint8_t kHostMsDos = 0;
inline constexpr std::uint8_t kHostWin32 = 2;
inline constexpr std::uint8_t kMethodStored = 0x30;
inline constexpr std::uint8_t kUnpackVersion = 20;        // 2.0 is enough to unpack a stored entry

// Windows file attributes the archive carries.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;

// The fixed part of a file header (up to NAME_SIZE and FILE_ATTR) and the two high size words.
inline constexpr std::size_t kFileHeaderFixedSize = 32;
inline constexpr std::size_t kFileHeaderLargeSize = 8;

// One file or folder entry as its header describes it. The encoder derives LONG_BLOCK, the
// folder bits and LHD_LARGE from the fields; `extraFlags` are or-ed in as they are (the tests
// write headers the extractor must refuse with them).
struct FileHeader {
    std::string name;                 // GBK bytes, '\' between components
    bool isFolder = false;
    std::uint64_t packSize = 0;       // bytes of data after the header
    std::uint64_t unpackedSize = 0;   // equal to packSize for a stored entry
    std::uint32_t attributes = 0;     // Windows attributes
    std::uint32_t dosTime = 0;        // FTIME: MS-DOS date (high word) and time (low word)
    std::uint32_t crc = 0;            // FILE_CRC: CRC-32 of the unpacked data
    std::uint8_t hostOs = kHostWin32;
    std::uint8_t unpackVersion = kUnpackVersion;
    std::uint8_t method = kMethodStored;
    std::uint16_t extraFlags = 0;
};

// The marker block followed by a main header without flags.
std::string EncodeArchiveStart();

// The header bytes of `header` (no data), HEAD_CRC filled in.
std::string EncodeFileHeader(const FileHeader& header);

// The end-of-archive block.
std::string EncodeArchiveEnd();

// Parses the file header `bytes` (a whole header, HEAD_CRC to the end of HEAD_SIZE) into
// `header`: its flags in `extraFlags` are those the encoder would not derive. False when the
// bytes are no file header: too short, HEAD_SIZE not their length, a name running past the end.
// The header CRC is not checked here (the reader does that for every block).
bool DecodeFileHeader(std::string_view bytes, FileHeader& header, std::uint16_t& flags);

// A stored file entry of `data`: sizes and FILE_CRC from the data.
struct ArchiveEntry {
    FileHeader header;
    std::string data;
};
ArchiveEntry StoredFile(std::string name, std::string data, std::uint32_t attributes, std::uint32_t dosTime);
ArchiveEntry Folder(std::string name, std::uint32_t attributes, std::uint32_t dosTime);

// A whole archive in memory: start, every entry's header and data as given, end.
std::string EncodeArchive(const std::vector<ArchiveEntry>& entries);

// The DOS date-time of a calendar time; years before 1980 give 1980-01-01 00:00:00, years after
// 2107 the last time DOS can hold; odd seconds are rounded down (DOS counts two-second steps).
std::uint32_t DosTimeFromFields(int year, int month, int day, int hour, int minute, int second);

struct DosTimeFields {
    int year, month, day, hour, minute, second;
};
DosTimeFields FieldsOfDosTime(std::uint32_t dosTime);

// Little-endian fields of a header.
inline std::uint16_t Read16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t Read32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace rar
