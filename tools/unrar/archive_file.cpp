/*
 * Serves byte ranges of one open archive from two buffers filled through the same handle. ReadAt
 * copies out of a small window while Data lends a pointer into a larger one, so neither evicts the
 * other's bytes. Both refill through Fill, which seeks only when the shared file position is not
 * already at the wanted offset. Open must succeed first, since it sizes the buffers.
 */
#include "tools/unrar/archive_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kWindowSize = 64 * 1024;
constexpr std::size_t kStreamSize = 1024 * 1024;

} // namespace

bool ArchiveFile::Open(const std::wstring& path)
{
    file_.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_) return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file_.get(), &size)) return false;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    position_ = 0;
    window_.resize(kWindowSize);
    stream_.resize(kStreamSize);
    // Empty ranges make the first ReadAt and Data miss, so no bytes of an earlier file are served.
    windowSize_ = streamSize_ = 0;
    return true;
}

std::size_t ArchiveFile::Fill(std::uint64_t offset, std::vector<unsigned char>& buffer)
{
    if (offset != position_) {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN)) return 0;
        position_ = offset;
    }
    // Callers keep offset below size_, or the subtraction would wrap. In an archive of 100,000
    // bytes, a window fill at 65,536 wants 34,464.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset));
    std::size_t got = 0;
    while (got < want) {
        DWORD read = 0;
        if (!ReadFile(file_.get(), buffer.data() + got, static_cast<DWORD>(want - got), &read, nullptr)) return 0;
        if (read == 0) {
            // A read of zero bytes counts as success and sets no error, so callers that report
            // GetLastError need this one.
            SetLastError(ERROR_HANDLE_EOF);
            return 0;
        }
        got += read;
        position_ += read;
    }
    return got;
}

bool ArchiveFile::ReadAt(std::uint64_t offset, void* out, std::size_t length)
{
    if (offset > size_ || length > size_ - offset) return false;
    while (length > 0) {
        if (offset < windowStart_ || offset >= windowStart_ + windowSize_) {
            windowSize_ = Fill(offset, window_);
            windowStart_ = offset;
            if (windowSize_ == 0) return false;
        }
        const std::size_t at = static_cast<std::size_t>(offset - windowStart_);
        // With a full window, 100 bytes from position 65,500 take 36 here, and the next round
        // refills for the other 64.
        const std::size_t part = std::min(length, windowSize_ - at);
        std::memcpy(out, window_.data() + at, part);
        out = static_cast<unsigned char*>(out) + part;
        offset += part;
        length -= part;
    }
    return true;
}

std::size_t ArchiveFile::Data(std::uint64_t offset, std::size_t length, const unsigned char*& data)
{
    if (offset >= size_ || length == 0) return 0;
    if (offset < streamStart_ || offset >= streamStart_ + streamSize_) {
        streamSize_ = Fill(offset, stream_);
        streamStart_ = offset;
        if (streamSize_ == 0) return 0;
    }
    const std::size_t at = static_cast<std::size_t>(offset - streamStart_);
    data = stream_.data() + at;
    return std::min(length, streamSize_ - at);
}
