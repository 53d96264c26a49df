#pragma once
// Parses a payload archive's headers from a byte source: every block is read where it lies and
// the data between the headers is skipped, so a 100 MB archive is never held in memory. The
// reader checks everything the extractor must know before it writes a byte: each header's CRC,
// that every header and every entry's data lie inside the source, the flags and the method it
// can extract, and the name rules of rar_names.h. The data CRCs are left to whoever reads the data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rarformat/rar_names.h"

namespace rar {

// Where the bytes come from: a file of the extractor, memory in the tests and the fuzz target.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The number of bytes the source holds.
    virtual std::uint64_t size() const = 0;
    // Reads exactly `length` bytes at `offset` (which the reader keeps inside size()) into `out`;
    // false when the bytes could not be read.
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t length) = 0;
};

// The bytes of `bytes`, which must outlive the source.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t length) override;

private:
    std::string_view bytes_;
};

// One file or folder of an archive that passed the reader.
struct Entry {
    std::string name;               // GBK bytes as stored, every '/' turned into '\'
    bool isFolder = false;
    std::uint64_t size = 0;         // bytes of data (stored: packed and unpacked are the same)
    std::uint32_t attributes = 0;   // Windows attributes; entries from other systems get
                                    // FILE_ATTRIBUTE_ARCHIVE (files) or _DIRECTORY (folders)
    std::uint32_t dosTime = 0;      // local time of the machine that made the archive
    std::uint32_t crc = 0;          // CRC-32 of the data
    std::uint64_t dataOffset = 0;   // where the data starts in the source
};

enum class ReadFailure {
    kNone,
    kNotRar4,             // no RAR 1.5-4.x marker at the start (RAR 5, another format)
    kBadHeader,           // a header whose fields contradict each other or their block
    kHeaderCrc,           // HEAD_CRC does not match the header's bytes
    kTruncated,           // a header or an entry's data runs past the end, or no end block
    kUnsupportedMethod,   // an entry that is not stored
    kUnsupportedFlags,    // encrypted, split (a volume), solid or unicode-name entries
    kBadName,             // an entry name the name rules refuse
    kReadError,           // the source could not be read
};

struct ReadResult {
    ReadFailure failure = ReadFailure::kNone;
    std::uint64_t offset = 0;        // where the failing block starts
    std::string name;                // the failing entry's name bytes, when its header was read
    NameProblem nameProblem = NameProblem::kNone;
    std::uint8_t method = 0;         // of the failing entry (kUnsupportedMethod)
    std::uint16_t flags = 0;         // of the failing block (kUnsupportedFlags)
    bool ok() const { return failure == ReadFailure::kNone; }
};

// Reads every header of `source` and answers the entries in archive order in `entries`. On a
// failure the answer says what and where, and `entries` holds the entries before it.
ReadResult ReadArchive(ByteSource& source, std::vector<Entry>& entries);

// An English sentence about `result`'s failure, without the entry name (the extractor converts
// and prints that itself): "the entry is compressed (method 0x33) ...".
std::string DescribeReadFailure(const ReadResult& result);

} // namespace rar
