// The reader's refusals: each kind of damaged or unsupported archive gives its own failure, and
// the failing entry's name where its header was read.
#include <gtest/gtest.h>

#include "tools/rarformat/crc32.h"
#include "tools/rarformat/rar_format.h"
#include "tools/rarformat/rar_reader.h"

namespace {

using rar::ReadFailure;

// A folder, a file inside it and a file at the top, which is enough for a header with data, a
// header without data and a header that follows data. The names are not in sorted order, and the
// tests rely on the reader accepting that.
std::vector<rar::ArchiveEntry> SmallPack()
{
    return {
        rar::Folder("resource", 0x10, 0x3265A7C0),
        rar::StoredFile("resource\\a.txt", "first file", 0x20, 0x3265A7C0),
        rar::StoredFile("patch.ini", "[version]\r\nnew_tvo_version=0\r\n", 0x20, 0x3265A7C0),
    };
}

// For tests that look at the result alone; the entries read are dropped.
rar::ReadResult Read(const std::string& archive)
{
    rar::MemorySource source(archive);
    std::vector<rar::Entry> entries;
    return rar::ReadArchive(source, entries);
}

// Where the header of entry `index` starts in EncodeArchive's output.
std::size_t HeaderOffset(const std::vector<rar::ArchiveEntry>& entries, std::size_t index)
{
    // Adds up what lies in front: the marker with the main header, then header and data of each
    // earlier entry. It holds as long as EncodeArchive writes the pieces in this order with
    // nothing between them. An index of 0 gives the first header, directly after the archive's
    // start.
    std::size_t offset = rar::EncodeArchiveStart().size();
    for (std::size_t i = 0; i < index; ++i) offset += rar::EncodeFileHeader(entries[i].header).size() + entries[i].data.size();
    return offset;
}

// Flips one bit in fields of the main header, a file header and the end block. The checksum has to
// be tested before any field is judged: the method byte 0x30 of a stored file becomes 0x34, and
// the answer must still be the header checksum and not an unsupported method.
TEST(RarReader, AFlippedHeaderByteIsAHeaderCrcMismatch)
{
    const std::vector<rar::ArchiveEntry> pack = SmallPack();
    const std::string good = rar::EncodeArchive(pack);
    // Shows that the unchanged archive is read, so that the failures below come from the flipped
    // bit.
    ASSERT_TRUE(Read(good).ok());
    // Entry 1 is the file inside the folder. The offsets added to it follow the RAR 4 file header:
    // data CRC at 16, method at 25, attributes at 28 and the name from 32 on, so 33 is the name's
    // second byte. No case touches a size field, because that would move the end of the header
    // being checked.
    const std::size_t second = HeaderOffset(pack, 1);
    struct Case {
        const char* what;
        std::size_t at;
    } cases[] = {
        {"main header reserved field", 7 + 8},
        {"main header flags", 7 + 3},
        {"file header attributes", second + 28},
        {"file header data CRC", second + 16},
        {"file header method", second + 25},
        {"file header name", second + 33},
        {"file header CRC itself", second},
        {"end block flags", good.size() - 3},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        // XOR with 0x04 always changes the byte, whatever it held, where writing a fixed value
        // might not.
        bad[c.at] = static_cast<char>(bad[c.at] ^ 0x04);
        EXPECT_EQ(Read(bad).failure, ReadFailure::kHeaderCrc) << c.what;
    }
}

// Two lengths are worth noting. An empty input counts as truncated and not as a foreign format,
// and an archive cut right before its end block is refused although its entries are complete.
TEST(RarReader, EveryCutIsTruncated)
{
    const std::string good = rar::EncodeArchive(SmallPack());
    // Every length short of the whole: inside the marker, a header, the data, before the end block.
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_EQ(Read(good.substr(0, length)).failure, ReadFailure::kTruncated) << "cut at " << length;
    }
}

// Archives whose bytes are undamaged but whose content is refused. The result must carry the right
// failure and the name of the entry at fault, or an empty name when the input is not a RAR 4
// archive at all.
TEST(RarReader, RefusalsOfWhatTheExtractorCannotWrite)
{
    struct Case {
        const char* what;
        std::string archive;
        ReadFailure expected;
        std::string name;  // the entry the failure names
    };
    // The entry is taken by value, so a change stays within its own case. It is made before
    // encoding, so the header checksum fits the changed fields and the reader gets as far as
    // judging them. A good entry stands in front, which shows that the failure names the second
    // entry and not simply the first.
    auto withHeader = [](rar::ArchiveEntry entry, void (*change)(rar::FileHeader&)) {
        change(entry.header);
        return rar::EncodeArchive({rar::StoredFile("ok.txt", "ok", 0x20, 0), entry});
    };
    const rar::ArchiveEntry file = rar::StoredFile("resource\\x.jar", "jar bytes", 0x20, 0x3265A7C0);
    std::string mainFlags = rar::EncodeArchive({file});
    // The last two inputs are built with explicit lengths because a zero byte would otherwise end
    // the text early. RAR 5 differs from the RAR 4 marker in its seventh byte, 01 in place of 00.
    // The 40 zero bytes behind each signature make the input long enough not to be taken for a
    // truncated one.
    const Case cases[] = {
        {"compressed (method 0x33)", withHeader(file, [](rar::FileHeader& h) { h.method = 0x33; }),
         ReadFailure::kUnsupportedMethod, "resource\\x.jar"},
        {"best compression (method 0x35)", withHeader(file, [](rar::FileHeader& h) { h.method = 0x35; }),
         ReadFailure::kUnsupportedMethod, "resource\\x.jar"},
        {"encrypted", withHeader(file, [](rar::FileHeader& h) { h.extraFlags = rar::kFileEncrypted; }),
         ReadFailure::kUnsupportedFlags, "resource\\x.jar"},
        {"continued from the previous volume",
         withHeader(file, [](rar::FileHeader& h) { h.extraFlags = rar::kFileSplitBefore; }),
         ReadFailure::kUnsupportedFlags, "resource\\x.jar"},
        {"continued in the next volume",
         withHeader(file, [](rar::FileHeader& h) { h.extraFlags = rar::kFileSplitAfter; }),
         ReadFailure::kUnsupportedFlags, "resource\\x.jar"},
        {"solid entry", withHeader(file, [](rar::FileHeader& h) { h.extraFlags = rar::kFileSolid; }),
         ReadFailure::kUnsupportedFlags, "resource\\x.jar"},
        {"unicode name", withHeader(file, [](rar::FileHeader& h) { h.extraFlags = rar::kFileUnicodeName; }),
         ReadFailure::kUnsupportedFlags, "resource\\x.jar"},
        {"parent component", withHeader(file, [](rar::FileHeader& h) { h.name = "..\\..\\evil.dll"; }),
         ReadFailure::kBadName, "..\\..\\evil.dll"},
        {"absolute path", withHeader(file, [](rar::FileHeader& h) { h.name = "\\Windows\\evil.dll"; }),
         ReadFailure::kBadName, "\\Windows\\evil.dll"},
        {"device name", withHeader(file, [](rar::FileHeader& h) { h.name = "nul.txt"; }), ReadFailure::kBadName,
         "nul.txt"},
        {"stored sizes that differ",
         withHeader(file, [](rar::FileHeader& h) { h.unpackedSize = h.packSize + 1; }), ReadFailure::kBadHeader,
         "resource\\x.jar"},
        {"a folder with data", withHeader(file, [](rar::FileHeader& h) { h.isFolder = true; }),
         ReadFailure::kBadHeader, "resource\\x.jar"},
        {"RAR 5 signature", std::string("Rar!\x1A\x07\x01\x00", 8) + std::string(40, '\0'), ReadFailure::kNotRar4, ""},
        {"a zip file", std::string("PK\x03\x04", 4) + std::string(40, '\0'), ReadFailure::kNotRar4, ""},
    };
    for (const Case& c : cases) {
        const rar::ReadResult result = Read(c.archive);
        EXPECT_EQ(result.failure, c.expected) << c.what;
        EXPECT_EQ(result.name, c.name) << c.what;
        // A text is required for each failure, also for those without an entry name.
        EXPECT_FALSE(rar::DescribeReadFailure(result).empty()) << c.what;
    }
}

TEST(RarReader, TheMethodMessageSaysHowPacksAreBuilt)
{
    rar::ArchiveEntry entry = rar::StoredFile("a.txt", "a", 0x20, 0);
    // The data stays the plain "a"; just the header claims compression. That is enough, because
    // the refusal rests on the method byte.
    entry.header.method = 0x33;
    const rar::ReadResult result = Read(rar::EncodeArchive({entry}));
    ASSERT_EQ(result.failure, ReadFailure::kUnsupportedMethod);
    const std::string message = rar::DescribeReadFailure(result);
    // The message has to show the method found and the tool that builds a pack the reader accepts,
    // as the reader of the message can do nothing else with a compressed archive.
    EXPECT_NE(message.find("0x33"), std::string::npos) << message;
    EXPECT_NE(message.find("rarpack"), std::string::npos) << message;
}

TEST(RarReader, ArchiveWideFlagsAreRefused)
{
    struct Case {
        const char* what;
        std::uint16_t flags;
    } cases[] = {
        {"a volume of a split archive", rar::kMainVolume},
        {"a solid archive", rar::kMainSolid},
        {"encrypted headers", rar::kMainEncryptedHeaders},
    };
    for (const Case& c : cases) {
        std::string archive = rar::EncodeArchive({rar::StoredFile("a.txt", "a", 0x20, 0)});
        // A main header with the flag, its CRC made right again.
        std::string main = archive.substr(7, 13);
        // In the 13 bytes after the 7-byte marker, bytes 0 and 1 are the checksum, 2 is the type
        // and 3 and 4 are the flags, low byte first. The flags replace those that were there.
        main[3] = static_cast<char>(c.flags & 0xFF);
        main[4] = static_cast<char>(c.flags >> 8);
        // The header checksum is the low half of the CRC-32 over all bytes after the checksum
        // field itself. Without this step the reader would report a checksum mismatch and never
        // look at the flags.
        const std::uint32_t crc = Crc32(main.data() + 2, main.size() - 2) & 0xFFFF;
        main[0] = static_cast<char>(crc & 0xFF);
        main[1] = static_cast<char>(crc >> 8);
        // The new header has the length of the old one, so the entries behind it keep their
        // places.
        archive.replace(7, 13, main);
        EXPECT_EQ(Read(archive).failure, ReadFailure::kUnsupportedFlags) << c.what;
    }
}

TEST(RarReader, OtherBlocksAreSkippedWithTheirData)
{
    // A service block (as archivers write comments and recovery records) between two entries.
    std::string block = std::string("\x00\x00\x7A\x00\x80\x00\x00", 7) + std::string("\x05\x00\x00\x00", 4);
    // The size covers the whole block header: 7 common bytes and the 4-byte data length, 11 in
    // all. It must be set before the checksum is computed, since the checksum covers it.
    block[5] = static_cast<char>(block.size());
    const std::uint32_t crc = Crc32(block.data() + 2, block.size() - 2) & 0xFFFF;
    block[0] = static_cast<char>(crc & 0xFF);
    block[1] = static_cast<char>(crc >> 8);
    const rar::ArchiveEntry a = rar::StoredFile("a.txt", "aaa", 0x20, 0);
    const rar::ArchiveEntry b = rar::StoredFile("b.txt", "bbb", 0x20, 0);
    // To reach the header of b.txt the reader has to pass 11 header bytes and the 5 data bytes
    // "12345". If it skipped the header alone, it would take the data for the next block.
    const std::string archive = rar::EncodeArchiveStart() + rar::EncodeFileHeader(a.header) + a.data + block + "12345" +
                                rar::EncodeFileHeader(b.header) + b.data + rar::EncodeArchiveEnd();
    rar::MemorySource source(archive);
    std::vector<rar::Entry> entries;
    ASSERT_TRUE(rar::ReadArchive(source, entries).ok());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "b.txt");
    // The same block claiming more data than the archive holds.
    std::string longBlock = block;
    // Byte 7 is the low byte of the data length, so the block now claims 80 bytes, while 5 bytes
    // and the end block follow it.
    longBlock[7] = '\x50';
    // Computed anew, because the old checksum no longer fits and the failure would be that of the
    // checksum.
    const std::uint32_t longCrc = Crc32(longBlock.data() + 2, longBlock.size() - 2) & 0xFFFF;
    longBlock[0] = static_cast<char>(longCrc & 0xFF);
    longBlock[1] = static_cast<char>(longCrc >> 8);
    EXPECT_EQ(Read(rar::EncodeArchiveStart() + longBlock + "12345" + rar::EncodeArchiveEnd()).failure,
              ReadFailure::kTruncated);
}

// The checksums here are right, so what fails is the header's own arithmetic: a size too small for
// the common fields, one too small for a file header, and a name longer than the room for it.
TEST(RarReader, HeadersThatContradictThemselves)
{
    struct Case {
        const char* what;
        std::string block;  // from HEAD_TYPE on; HEAD_CRC is put in front
    } cases[] = {
        {"a header size below seven", std::string("\x74\x00\x80\x05\x00", 5)},
        {"a file header too short for its fields", std::string("\x74\x00\x80\x0B\x00\x00\x00\x00\x00", 9)},
    };
    for (const Case& c : cases) {
        // The block text starts behind the checksum field, so all of it is covered and no bytes
        // are skipped as elsewhere. The first case declares a size of 5 where the common fields
        // alone take 7. The second declares 11, which is what it holds, but a file header needs 32
        // before its name.
        const std::uint32_t crc = Crc32(c.block.data(), c.block.size()) & 0xFFFF;
        std::string header = std::string(1, static_cast<char>(crc & 0xFF)) + std::string(1, static_cast<char>(crc >> 8)) + c.block;
        EXPECT_EQ(Read(rar::EncodeArchiveStart() + header + rar::EncodeArchiveEnd()).failure, ReadFailure::kBadHeader)
            << c.what;
    }
    // A name that runs past its header.
    rar::FileHeader h;
    h.name = "abc";
    std::string header = rar::EncodeFileHeader(h);
    // Low byte of the name length. The header holds 32 fixed bytes and the 3 of "abc", 35 in all,
    // while a name of 9 would end at 41.
    header[26] = 9;
    const std::uint32_t crc = Crc32(header.data() + 2, header.size() - 2) & 0xFFFF;
    header[0] = static_cast<char>(crc & 0xFF);
    header[1] = static_cast<char>(crc >> 8);
    EXPECT_EQ(Read(rar::EncodeArchiveStart() + header + rar::EncodeArchiveEnd()).failure, ReadFailure::kBadHeader);
}

} // namespace
