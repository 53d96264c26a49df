// The payload archive's block layout: the CRC, the bytes of each header against the field layout,
// round trips through the reader, the 64-bit sizes of entries past 4 GB, DOS times.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/rarformat/crc32.h"
#include "tools/rarformat/rar_format.h"
#include "tools/rarformat/rar_reader.h"

namespace {

// Builds expected bytes apart from the encoder under test, low byte first: 0x8100 becomes 00 81.
// The list of two characters keeps zero bytes, which a C string would end at.
std::string Le16(unsigned v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The low word comes first, so 0x3265A7C0 is written C0 A7 65 32.
std::string Le32(std::uint32_t v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// A header as the layout describes it: HEAD_CRC over everything from HEAD_TYPE on.
std::string Sealed(const std::string& fromType)
{
    // Only the low 16 bits of the CRC-32 are stored, in front of the bytes they cover.
    return Le16(Crc32(fromType.data(), fromType.size()) & 0xFFFF) + fromType;
}

TEST(RarCodec, Crc32OfKnownInputs)
{
    // This is the published check value of the common CRC-32. Sealed relies on the same function,
    // so a failure here explains failing header tests as well.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    // Continuing over pieces gives the checksum of the whole, also across the eight-byte steps.
    const std::string text = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32(text.data(), text.size()), 0x414FA339u);
    // Both ends are included, so either piece may be empty. The 43 characters give 44 cuts, with
    // pieces of every remainder modulo eight.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        EXPECT_EQ(Crc32Update(Crc32(text.data(), cut), text.data() + cut, text.size() - cut), 0x414FA339u) << cut;
    }
}

TEST(RarCodec, ArchiveStartAndEndAreTheBytesOfEveryRar4Archive)
{
    // The marker, a main header without flags and the end block as RAR 4 archivers write them.
    EXPECT_EQ(rar::EncodeArchiveStart(),
              std::string("\x52\x61\x72\x21\x1A\x07\x00\xCF\x90\x73\x00\x00\x0D\x00\x00\x00\x00\x00\x00\x00", 20));
    // The length is passed because the bytes hold zeros; without it the string would end at the
    // first one.
    EXPECT_EQ(rar::EncodeArchiveEnd(), std::string("\xC4\x3D\x7B\x00\x40\x07\x00", 7));
}

TEST(RarCodec, FileHeaderBytesFollowTheLayout)
{
    struct Case {
        const char* what;
        rar::ArchiveEntry entry;
        // The folder row differs from the files by the bits 0x00E0, which mark a folder in this
        // field.
        unsigned flags;
    } cases[] = {
        {"empty folder", rar::Folder("empty", 0x10, 0x3265A7C0), 0x80E0},
        {"file of 0 bytes", rar::StoredFile("zero.bin", "", 0x21, 0x3265A7C1), 0x8000},
        {"blank and Chinese characters", rar::StoredFile("\xD7\xCA\xD4\xB4 \xCE\xC4.txt", "data\r\n", 0x20, 0x4A8F6C21), 0x8000},
        {"GBK name with a 0x5C second byte", rar::StoredFile("a\\\x87\x5C.txt", "x", 0x20, 0x4A8F6C21), 0x8000},
    };
    for (const Case& c : cases) {
        const rar::FileHeader& h = c.entry.header;
        // The fixed fields add up to 32 bytes, the two of HEAD_CRC included, and the header size
        // counts the name as well: zero.bin gives 40. The data size is written twice, as packed
        // and unpacked size, because the entries are stored without compression.
        const std::string expected = Sealed(
            std::string("\x74", 1) + Le16(c.flags) + Le16(static_cast<unsigned>(32 + h.name.size())) +
            Le32(static_cast<std::uint32_t>(c.entry.data.size())) + Le32(static_cast<std::uint32_t>(c.entry.data.size())) +
            std::string("\x02", 1) + Le32(Crc32(c.entry.data.data(), c.entry.data.size())) + Le32(h.dosTime) +
            std::string("\x14\x30", 2) + Le16(static_cast<unsigned>(h.name.size())) + Le32(h.attributes) + h.name);
        EXPECT_EQ(rar::EncodeFileHeader(h), expected) << c.what;

        // And back through the reader: one entry with its fields, its data where it says.
        const std::string archive = rar::EncodeArchive({c.entry});
        rar::MemorySource source(archive);
        std::vector<rar::Entry> entries;
        const rar::ReadResult read = rar::ReadArchive(source, entries);
        // The two ASSERTs guard entries[0] below, which must not be touched when the read failed
        // or found nothing.
        ASSERT_TRUE(read.ok()) << c.what << ": " << rar::DescribeReadFailure(read);
        ASSERT_EQ(entries.size(), 1u) << c.what;
        const rar::Entry& e = entries[0];
        EXPECT_EQ(e.name, h.name) << c.what;
        EXPECT_EQ(e.isFolder, h.isFolder) << c.what;
        EXPECT_EQ(e.size, c.entry.data.size()) << c.what;
        EXPECT_EQ(e.attributes, h.attributes) << c.what;
        EXPECT_EQ(e.dosTime, h.dosTime) << c.what;
        EXPECT_EQ(e.crc, h.crc) << c.what;
        // The data offset counts from the start of the archive, not from the entry's header.
        // Narrowing it to size_t is fine here because the whole archive is in memory.
        EXPECT_EQ(archive.substr(static_cast<std::size_t>(e.dataOffset), static_cast<std::size_t>(e.size)), c.entry.data)
            << c.what;
    }
}

TEST(RarCodec, ManyEntriesRoundTripInOrder)
{
    // Each entry is found only if the reader skips exactly the data of the one before it. The
    // 70000 bytes do not fit in 16 bits, and the folder has no data to skip.
    std::vector<rar::ArchiveEntry> written = {
        rar::Folder("resource", 0x10, 0x3265A7C0),
        rar::StoredFile("resource\\a.jar", std::string(70000, 'j'), 0x20, 0x3265A7C0),
        rar::StoredFile("resource/b.txt", "b", 0x21, 0x3265A7C2),
        rar::StoredFile("patch.ini", "[version]\r\n", 0x20, 0x3265A7C4),
    };
    const std::string archive = rar::EncodeArchive(written);
    rar::MemorySource source(archive);
    std::vector<rar::Entry> entries;
    ASSERT_TRUE(rar::ReadArchive(source, entries).ok());
    ASSERT_EQ(entries.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // The name written with a slash must come back as resource\b.txt; the others are unchanged
        // by the conversion.
        EXPECT_EQ(entries[i].name, rar::WithBackslashes(written[i].header.name));
        EXPECT_EQ(archive.substr(static_cast<std::size_t>(entries[i].dataOffset), static_cast<std::size_t>(entries[i].size)),
                  written[i].data);
    }
}

// Only the header is encoded, so no data of that size is needed. 0x140000003 splits into the high
// word 1 and the low word 0x40000003. The two high words take offsets 32 to 39 and push the name
// from offset 32 to 40, which makes 47 bytes with big.bin.
TEST(RarCodec, SizesPast4GigabytesUseTheHighWords)
{
    rar::FileHeader h;
    h.name = "big.bin";
    h.packSize = h.unpackedSize = 0x140000003ull;  // 5 GB and 3 bytes
    h.attributes = 0x20;
    const std::string bytes = rar::EncodeFileHeader(h);
    // This must hold before the raw reads below, which reach up to offset 39.
    ASSERT_EQ(bytes.size(), 32u + 8u + h.name.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    EXPECT_EQ(rar::Read16(p + 3), 0x8100);               // LONG_BLOCK | LHD_LARGE
    EXPECT_EQ(rar::Read32(p + 7), 0x40000003u);          // PACK_SIZE, low word
    EXPECT_EQ(rar::Read32(p + 11), 0x40000003u);         // UNP_SIZE, low word
    EXPECT_EQ(rar::Read32(p + 32), 1u);                  // HIGH_PACK_SIZE
    EXPECT_EQ(rar::Read32(p + 36), 1u);                  // HIGH_UNP_SIZE
    EXPECT_EQ(bytes.substr(40), h.name);

    rar::FileHeader back;
    std::uint16_t flags = 0;
    ASSERT_TRUE(rar::DecodeFileHeader(bytes, back, flags));
    EXPECT_EQ(back.packSize, h.packSize);
    EXPECT_EQ(back.unpackedSize, h.unpackedSize);
    EXPECT_EQ(back.name, h.name);
    // Decoding uses up the flag for large sizes: it is set in the header but not reported as an
    // extra one.
    EXPECT_EQ(back.extraFlags, 0);

    // Just under 4 GB needs no high words.
    h.packSize = h.unpackedSize = 0xFFFFFFFFull;
    // 0xFFFFFFFF is the largest size the low word holds alone, so the eight extra bytes are gone.
    EXPECT_EQ(rar::EncodeFileHeader(h).size(), 32u + h.name.size());
}

// An archive whose one entry claims 5 GB of data, without the data: the reader must step over
// it with 64-bit offsets and find the end block behind it.
class SparseSource : public rar::ByteSource {
public:
    // Only the head and the tail take memory; the gap is just a number, and its bytes read as
    // zero.
    SparseSource(std::string head, std::uint64_t gap, std::string tail)
        : head_(std::move(head)), gap_(gap), tail_(std::move(tail))
    {
    }
    std::uint64_t size() const override { return head_.size() + gap_ + tail_.size(); }
    // Each byte is placed by its own position, so one read may cross from the head into the gap or
    // from the gap into the tail. A request must end within size(), since the tail is indexed
    // directly and the result is always true.
    bool ReadAt(std::uint64_t offset, void* out, std::size_t length) override
    {
        auto* to = static_cast<char*>(out);
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint64_t at = offset + i;
            if (at < head_.size()) {
                to[i] = head_[static_cast<std::size_t>(at)];
            } else if (at < head_.size() + gap_) {
                to[i] = 0;
            } else {
                to[i] = tail_[static_cast<std::size_t>(at - head_.size() - gap_)];
            }
        }
        return true;
    }

private:
    std::string head_;
    std::uint64_t gap_;
    std::string tail_;
};

TEST(RarCodec, TheReaderStepsOverDataPast4Gigabytes)
{
    rar::FileHeader h;
    h.name = "big.bin";
    h.packSize = h.unpackedSize = 0x140000003ull;
    const std::string head = rar::EncodeArchiveStart() + rar::EncodeFileHeader(h);
    SparseSource whole(head, h.packSize, rar::EncodeArchiveEnd());
    std::vector<rar::Entry> entries;
    ASSERT_TRUE(rar::ReadArchive(whole, entries).ok());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, h.packSize);
    // The data begins right behind the header, so its offset is the length of everything encoded
    // before it.
    EXPECT_EQ(entries[0].dataOffset, head.size());

    // One byte of the claimed data is missing, and so is the end block. The reader must compare
    // the claimed size with the size of the source and report the archive as truncated.
    SparseSource cut(head, h.packSize - 1, std::string());
    EXPECT_EQ(rar::ReadArchive(cut, entries).failure, rar::ReadFailure::kTruncated);
}

// The times go through the packed form and back. Seconds are kept as pairs, so 59 becomes 29 and
// returns as 58. The year has seven bits from 1980 on, which ends at 2107, and a time outside that
// range becomes the nearest limit as a whole, not just in its year.
TEST(RarCodec, DosTimes)
{
    struct Case {
        const char* what;
        int fields[6];
        rar::DosTimeFields expected;
    } cases[] = {
        {"a plain time", {2005, 3, 5, 13, 1, 2}, {2005, 3, 5, 13, 1, 2}},
        {"odd seconds round down", {2026, 12, 31, 23, 59, 59}, {2026, 12, 31, 23, 59, 58}},
        {"before 1980", {1970, 1, 1, 0, 0, 0}, {1980, 1, 1, 0, 0, 0}},
        {"after 2107", {2200, 6, 1, 12, 0, 0}, {2107, 12, 31, 23, 59, 58}},
    };
    for (const Case& c : cases) {
        const rar::DosTimeFields got = rar::FieldsOfDosTime(
            rar::DosTimeFromFields(c.fields[0], c.fields[1], c.fields[2], c.fields[3], c.fields[4], c.fields[5]));
        EXPECT_EQ(got.year, c.expected.year) << c.what;
        EXPECT_EQ(got.month, c.expected.month) << c.what;
        EXPECT_EQ(got.day, c.expected.day) << c.what;
        EXPECT_EQ(got.hour, c.expected.hour) << c.what;
        EXPECT_EQ(got.minute, c.expected.minute) << c.what;
        EXPECT_EQ(got.second, c.expected.second) << c.what;
    }
}

} // namespace
