#pragma once
// The archive file the extractor reads: the header reader's byte source (a small window, since
// headers are small and lie between the data) and the data stream of the extraction (big reads,
// in archive order).

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/win/unique_resource.h"
#include "tools/rarformat/rar_reader.h"

class ArchiveFile : public rar::ByteSource {
public:
    // Opens `path` for reading (others may read it too); false with the last error when it cannot.
    bool Open(const std::wstring& path);

    std::uint64_t size() const override { return size_; }
    // Reads through a window of 64 KB: the headers of archives of small files come from few reads,
    // and the data of big files is never read twice.
    bool ReadAt(std::uint64_t offset, void* out, std::size_t length) override;

    // Points `data` at up to `length` bytes of the archive at `offset` (at least one when `offset`
    // lies inside the archive) and answers how many; the bytes stay valid until the next call.
    // Reads a megabyte at a time. Answers 0 with the last error when the file cannot be read.
    std::size_t Data(std::uint64_t offset, std::size_t length, const unsigned char*& data);

private:
    // Reads up to `buffer.size()` bytes at `offset` into `buffer`; the count, or 0 on a failure.
    std::size_t Fill(std::uint64_t offset, std::vector<unsigned char>& buffer);

    UniqueHandle file_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;       // the file pointer
    std::vector<unsigned char> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
    std::vector<unsigned char> stream_;
    std::uint64_t streamStart_ = 0;
    std::size_t streamSize_ = 0;
};
