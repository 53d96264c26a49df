/*
 * Walks an archive block by block and collects its file and folder entries without reading their
 * data. ReadArchive matches the marker, then for each block reads the seven common bytes, the
 * whole header and its CRC before it trusts any other field. File headers go to ReadFileEntry,
 * which decodes and checks them and fills an Entry whose data range tells the loop where the next
 * block starts. The walk ends at an end block or at the first failure, and DescribeReadFailure
 * turns the result into text.
 */
#include "tools/rarformat/rar_reader.h"

#include <cstdio>
#include <cstring>

#include "tools/rarformat/crc32.h"
#include "tools/rarformat/rar_format.h"

namespace rar {

bool MemorySource::ReadAt(std::uint64_t offset, void* out, std::size_t length)
{
    // Compares with the bytes that remain, since offset + length could wrap around; the first test
    // keeps the subtraction from going below zero. With 10 bytes, offset 8 and length 3 fail
    // because only 2 remain.
    if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (length > 0) std::memcpy(out, bytes_.data() + offset, length);
    return true;
}

namespace {

constexpr std::size_t kBlockStartSize = 7;
constexpr std::size_t kMainHeaderSize = 13;

// With kNone it also builds the successful results, which then carry the offset of their block.
ReadResult Failure(ReadFailure failure, std::uint64_t offset)
{
    ReadResult result;
    result.failure = failure;
    result.offset = offset;
    return result;
}

// Checks a whole file header and answers its entry, or the failure.
ReadResult ReadFileEntry(std::string_view header, std::uint64_t offset, std::uint64_t sourceSize, Entry& entry)
{
    FileHeader h;
    std::uint16_t flags = 0;
    if (!DecodeFileHeader(header, h, flags)) return Failure(ReadFailure::kBadHeader, offset);
    // The name, flags and method are filled in before the checks, so each refusal below can name
    // its entry.
    ReadResult result = Failure(ReadFailure::kNone, offset);
    result.name = h.name;
    result.flags = flags;
    result.method = h.method;
    if (flags & (kFileSplitBefore | kFileSplitAfter | kFileEncrypted | kFileSalt | kFileSolid | kFileUnicodeName)) {
        result.failure = ReadFailure::kUnsupportedFlags;
        return result;
    }
    if (h.method != kMethodStored) {
        result.failure = ReadFailure::kUnsupportedMethod;
        return result;
    }
    // Stored data is the file itself, so both sizes must agree, and a folder has no data at all.
    if (h.packSize != h.unpackedSize || (h.isFolder && h.packSize != 0)) {
        result.failure = ReadFailure::kBadHeader;
        return result;
    }
    result.nameProblem = CheckEntryName(h.name);
    if (result.nameProblem != NameProblem::kNone) {
        result.failure = ReadFailure::kBadName;
        return result;
    }
    const std::uint64_t dataOffset = offset + header.size();
    // ReadArchive has already made sure that the header lies inside the source, so the subtraction
    // cannot wrap. If the header ends at 60 of 100 bytes, a packSize of 40 fits and 41 is
    // truncated.
    if (h.packSize > sourceSize - dataOffset) {
        result.failure = ReadFailure::kTruncated;
        return result;
    }
    // Converted only after CheckEntryName has passed, because the conversion does not notice
    // broken GBK.
    entry.name = WithBackslashes(h.name);
    entry.isFolder = h.isFolder;
    entry.size = h.packSize;
    if (h.hostOs == kHostMsDos || h.hostOs == kHostWin32) {
        entry.attributes = h.attributes;
    } else {
        // Other systems keep their own permission bits in FILE_ATTR, which mean nothing here.
        entry.attributes = h.isFolder ? kAttributeDirectory : kAttributeArchive;
    }
    entry.dosTime = h.dosTime;
    entry.crc = h.crc;
    entry.dataOffset = dataOffset;
    return result;
}

} // namespace

ReadResult ReadArchive(ByteSource& source, std::vector<Entry>& entries)
{
    entries.clear();
    const std::uint64_t size = source.size();
    char marker[sizeof kMarker];
    // A source shorter than the marker is compared as far as it goes: three matching bytes, or
    // none at all, end as kTruncated, three others as kNotRar4.
    const std::size_t markerBytes = size < sizeof marker ? static_cast<std::size_t>(size) : sizeof marker;
    if (!source.ReadAt(0, marker, markerBytes)) return Failure(ReadFailure::kReadError, 0);
    if (std::memcmp(marker, kMarker, markerBytes) != 0) return Failure(ReadFailure::kNotRar4, 0);
    if (markerBytes < sizeof marker) return Failure(ReadFailure::kTruncated, 0);

    std::string header;
    bool sawMain = false;
    // From here on `offset` never exceeds `size`: each step forward is first checked against the
    // bytes that remain, so `size - offset` cannot wrap.
    std::uint64_t offset = sizeof kMarker;
    // Every block moves `offset` on by at least its seven header bytes, so the loop ends.
    for (;;) {
        // An archive that stops without an end block fails here, with `offset` at the end of the
        // source.
        if (size - offset < kBlockStartSize) return Failure(ReadFailure::kTruncated, offset);
        unsigned char start[kBlockStartSize];
        if (!source.ReadAt(offset, start, sizeof start)) return Failure(ReadFailure::kReadError, offset);
        const std::uint16_t headCrc = Read16(start);
        const std::uint8_t type = start[2];
        const std::uint16_t flags = Read16(start + 3);
        const std::uint16_t headSize = Read16(start + 5);
        // A smaller value would break the loop's progress and let `header.size() - 2` below wrap
        // for sizes 0 and 1.
        if (headSize < kBlockStartSize) return Failure(ReadFailure::kBadHeader, offset);
        if (size - offset < headSize) return Failure(ReadFailure::kTruncated, offset);
        header.resize(headSize);
        // Reads the first seven bytes again, because the CRC and DecodeFileHeader need the header
        // in one piece.
        if (!source.ReadAt(offset, &header[0], headSize)) return Failure(ReadFailure::kReadError, offset);
        if ((Crc32(header.data() + 2, header.size() - 2) & 0xFFFF) != headCrc) {
            return Failure(ReadFailure::kHeaderCrc, offset);
        }
        const auto* p = reinterpret_cast<const unsigned char*>(header.data());

        if (!sawMain) {
            // The main header comes right after the marker and says whether the archive is one
            // the extractor can read at all.
            if (type != kMainBlock || headSize < kMainHeaderSize) return Failure(ReadFailure::kBadHeader, offset);
            // Encrypted headers have to be refused here, as the blocks after this one could not be
            // parsed.
            if (flags & (kMainVolume | kMainSolid | kMainEncryptedHeaders)) {
                ReadResult result = Failure(ReadFailure::kUnsupportedFlags, offset);
                result.flags = flags;
                return result;
            }
            sawMain = true;
            offset += headSize;
            continue;
        }

        // The end block is the only successful way out; bytes after it are not looked at.
        if (type == kEndBlock) return Failure(ReadFailure::kNone, offset);

        if (type == kFileBlock) {
            Entry entry;
            ReadResult result = ReadFileEntry(header, offset, size, entry);
            if (!result.ok()) return result;
            // Cannot overflow, since ReadFileEntry has checked the size against the rest of the
            // source.
            offset = entry.dataOffset + entry.size;
            entries.push_back(std::move(entry));
            continue;
        }

        // Any other block (comments, recovery records, service headers) is skipped with its data.
        std::uint64_t dataSize = 0;
        // A second main block also lands here and is skipped like an unknown one.
        if (flags & kLongBlock) {
            // ADD_SIZE takes bytes 7 to 10, so the header needs at least 11.
            if (headSize < kBlockStartSize + 4) return Failure(ReadFailure::kBadHeader, offset);
            dataSize = Read32(p + 7);
            if (type == kNewSubBlock && (flags & kFileLarge)) {
                if (headSize < kFileHeaderFixedSize + kFileHeaderLargeSize) {
                    return Failure(ReadFailure::kBadHeader, offset);
                }
                // The high word lies right behind the 32 fixed bytes. A high word of 1 and a low
                // word of 0x10 give 0x100000010 bytes. Other block types do not get this reading
                // of the flag.
                dataSize |= static_cast<std::uint64_t>(Read32(p + 32)) << 32;
            }
        }
        // The header is known to fit, so the right side cannot go below zero, and a huge dataSize
        // is refused before it is added to `offset`.
        if (dataSize > size - offset - headSize) return Failure(ReadFailure::kTruncated, offset);
        offset += headSize + dataSize;
    }
}

std::string DescribeReadFailure(const ReadResult& result)
{
    // Returning `text` copies it into the std::string, so the local buffer does not outlive the
    // call.
    char text[160];
    switch (result.failure) {
    case ReadFailure::kNone:
        return "no error";
    case ReadFailure::kNotRar4:
        return "not a RAR 4 archive";
    case ReadFailure::kBadHeader:
        return "a broken header";
    case ReadFailure::kHeaderCrc:
        return "a header whose CRC does not match (the archive is damaged)";
    case ReadFailure::kTruncated:
        return "the archive is cut short";
    case ReadFailure::kUnsupportedMethod:
        std::snprintf(text, sizeof text,
                      "the entry is compressed (method 0x%02X); only stored entries are extracted: packs are "
                      "built with rarpack",
                      result.method);
        return text;
    case ReadFailure::kUnsupportedFlags:
        std::snprintf(text, sizeof text,
                      "unsupported archive features (flags 0x%04X: encrypted, split, solid or unicode names); "
                      "packs are built with rarpack",
                      result.flags);
        return text;
    case ReadFailure::kBadName:
        return std::string("an unsafe name: ") + DescribeNameProblem(result.nameProblem);
    case ReadFailure::kReadError:
        return "the archive cannot be read";
    }
    return "an unknown failure";
}

} // namespace rar
