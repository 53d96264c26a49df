// The INI file layer for POSIX hosts, where the portable core is tested natively.

#include "common/ini/ini_file_io.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Reads what is left of `file` after the expected size, for a file that grew while
// it was read (or one whose size the system does not report).
bool AppendRest(std::FILE* file, std::string& bytes)
{
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, got);
    }
    return std::ferror(file) == 0;
}

bool WriteAll(int descriptor, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The replacement keeps the old file's permission bits; a new file gets those that
// fopen would have given it (0666 less the umask) rather than mkstemp's 0600.
mode_t ModeForReplacement(const std::string& path)
{
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        return old.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Flushes the folder entry of the rename, so that the new name survives a crash.
// Failure is not reported: the data itself is on the disk already.
void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int descriptor = ::open(folder.c_str(), O_RDONLY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Whether replacing `path` would overwrite a file the caller may not write. A rename
// does not ask the target's permission, but a read-only file must stay as it is, as
// it does on Windows.
bool IsReadOnlyTarget(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

bool ReadIniFileBytes(const std::string& path, std::string& bytes)
{
    UniqueFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    struct stat info {};
    const bool sized = ::fstat(::fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode);
    // Reading straight into the buffer at its final size spares a copy; when the
    // buffer already has that size (the usual reload) resize costs nothing.
    bytes.resize(sized ? static_cast<std::size_t>(info.st_size) : 0);
    const std::size_t got = std::fread(&bytes[0], 1, bytes.size(), file.get());
    if (got < bytes.size()) {
        bytes.resize(got);
        return std::ferror(file.get()) == 0;
    }
    return AppendRest(file.get(), bytes);
}

bool ReplaceIniFileBytes(const std::string& path, const std::string& bytes)
{
    if (IsReadOnlyTarget(path)) {
        return false;
    }
    const mode_t mode = ModeForReplacement(path);
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkstemp(&temporary[0]);
    if (descriptor < 0) {
        return false;
    }
    bool ok = ::fchmod(descriptor, mode) == 0 && WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // A failing close can be the first report of a failed write.
    ok = ::close(descriptor) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool QueryIniFileStamp(const std::string& path, IniFileStamp& stamp)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ticks = [](const struct timespec& t) {
        return static_cast<std::uint64_t>(t.tv_sec) * 10000000ull + static_cast<std::uint64_t>(t.tv_nsec) / 100u;
    };
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.writeTime = ticks(info.st_mtim);
    stamp.askedAt = ticks(now);
    return true;
}
