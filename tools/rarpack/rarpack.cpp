// rarpack OUT.rar DIR: writes the payload archive of a pack folder. Every file and folder below
// DIR becomes one stored entry named by its path relative to DIR, in GBK with '\' between the
// components, sorted by those bytes (a folder's name is a prefix of its content's, so folders come
// before what they hold). The output depends on the tree alone, never on the time of the run or
// the build machine's time zone, so the same tree gives the same bytes on every machine.
//
// Exit codes: 0 written, 1 the tree cannot be packed or the archive cannot be written (a message
// says why, and no OUT.rar or OUT.rar.tmp is left), 2 wrong arguments.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/rarformat/crc32.h"
#include "tools/rarformat/rar_format.h"
#include "tools/rarformat/rar_names.h"

namespace {

constexpr std::size_t kChunk = 1 << 20;

// A failure with the text rarpack prints; main catches it and cleans up.
struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PackEntry {
    std::string hostPath;  // as the host names it
    std::string name;      // GBK, '\' between components
    bool isFolder = false;
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;
    std::uint32_t dosTime = 0;
};

// Host names are UTF-8; the archive holds GBK, the target machines' ANSI code page.
class GbkConverter {
public:
    GbkConverter() : cd_(iconv_open("GBK", "UTF-8"))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw PackError("this system's iconv has no GBK conversion");
    }
    ~GbkConverter() { iconv_close(cd_); }
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;

    // The GBK bytes of `utf8`; false when GBK cannot hold one of its characters.
    bool Convert(const std::string& utf8, std::string& gbk)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string in = utf8;
        std::string out(utf8.size() * 2 + 4, '\0');
        char* inPtr = &in[0];
        std::size_t inLeft = in.size();
        char* outPtr = &out[0];
        std::size_t outLeft = out.size();
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
        out.resize(out.size() - outLeft);
        gbk = out;
        return true;
    }

private:
    iconv_t cd_;
};

// The DOS time holds the file's modification time broken down in UTC. A DOS time has no zone;
// UTC makes it the same whatever zone the build machine is set to, and the extractor reads it
// as local time, as every RAR archive's time is read.
std::uint32_t DosTimeOf(time_t mtime)
{
    struct tm fields {};
    if (gmtime_r(&mtime, &fields) == nullptr) return rar::DosTimeFromFields(1980, 1, 1, 0, 0, 0);
    return rar::DosTimeFromFields(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                                  fields.tm_min, fields.tm_sec);
}

// Whether the GBK `component` holds a '\' of its own (not a second byte of a character): it
// would become a separator in the archive.
bool HoldsBackslash(const std::string& component)
{
    for (std::size_t i = 0; i < component.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(component[i]))) {
            ++i;
        } else if (component[i] == '\\') {
            return true;
        }
    }
    return false;
}

// `name` with ASCII letters folded outside double-byte characters: Windows names that differ only
// so would be one file on the target.
std::string FoldedName(const std::string& name)
{
    std::string folded = name;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const auto byte = static_cast<unsigned char>(folded[i]);
        if (IsGbkLeadByte(byte)) {
            ++i;
        } else if (byte >= 'A' && byte <= 'Z') {
            folded[i] = static_cast<char>(byte - 'A' + 'a');
        }
    }
    return folded;
}

void Collect(const std::string& hostFolder, const std::string& prefix, GbkConverter& gbk, std::vector<PackEntry>& entries)
{
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(hostFolder.c_str()), closedir);
    if (!folder) throw PackError(hostFolder + ": cannot list the folder: " + std::strerror(errno));
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* item = readdir(folder.get())) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) names.push_back(item->d_name);
    }
    if (errno != 0) throw PackError(hostFolder + ": cannot list the folder: " + std::strerror(errno));
    for (const std::string& hostName : names) {
        PackEntry entry;
        entry.hostPath = hostFolder + "/" + hostName;
        struct stat info {};
        if (lstat(entry.hostPath.c_str(), &info) != 0) {
            throw PackError(entry.hostPath + ": " + std::strerror(errno));
        }
        if (S_ISLNK(info.st_mode)) {
            throw PackError(entry.hostPath + ": a symbolic link; a pack holds files and folders only");
        }
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
            throw PackError(entry.hostPath + ": neither a file nor a folder");
        }
        std::string component;
        if (!gbk.Convert(hostName, component)) {
            throw PackError(entry.hostPath + ": the name cannot be written in GBK (code page 936)");
        }
        if (HoldsBackslash(component)) throw PackError(entry.hostPath + ": the name holds a backslash");
        entry.name = prefix + component;
        const rar::NameProblem problem = rar::CheckEntryName(entry.name);
        if (problem != rar::NameProblem::kNone) {
            throw PackError(entry.hostPath + ": the extractor would refuse the name: " +
                            rar::DescribeNameProblem(problem));
        }
        entry.isFolder = S_ISDIR(info.st_mode);
        entry.dosTime = DosTimeOf(info.st_mtime);
        if (entry.isFolder) {
            entry.attributes = rar::kAttributeDirectory;
        } else {
            entry.size = static_cast<std::uint64_t>(info.st_size);
            entry.attributes = rar::kAttributeArchive | ((info.st_mode & S_IWUSR) ? 0 : rar::kAttributeReadOnly);
        }
        const bool isFolder = entry.isFolder;
        const std::string childPrefix = entry.name + "\\";
        const std::string childHost = entry.hostPath;
        entries.push_back(std::move(entry));
        if (isFolder) Collect(childHost, childPrefix, gbk, entries);
    }
}

void WriteBytes(std::FILE* out, const std::string& bytes, const std::string& outName)
{
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        throw PackError(outName + ": cannot write: " + std::strerror(errno));
    }
}

// Writes one file entry: its header with a CRC of zero, the data streamed in chunks while its
// CRC is computed, then the header again with the CRC. The file is read once and never whole.
void WriteFileEntry(std::FILE* out, const PackEntry& entry, const std::string& outName, std::vector<char>& chunk)
{
    rar::FileHeader header;
    header.name = entry.name;
    header.packSize = header.unpackedSize = entry.size;
    header.attributes = entry.attributes;
    header.dosTime = entry.dosTime;
    const off_t headerAt = ftello(out);
    if (headerAt < 0) throw PackError(outName + ": cannot tell the write position");
    WriteBytes(out, rar::EncodeFileHeader(header), outName);

    const int input = open(entry.hostPath.c_str(), O_RDONLY);
    if (input < 0) throw PackError(entry.hostPath + ": cannot open: " + std::strerror(errno));
    std::uint32_t crc = 0;
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = read(input, chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(input);
            throw PackError(entry.hostPath + ": cannot read: " + std::strerror(error));
        }
        if (got == 0) break;
        crc = Crc32Update(crc, chunk.data(), static_cast<std::size_t>(got));
        total += static_cast<std::uint64_t>(got);
        if (total > entry.size) break;
        if (std::fwrite(chunk.data(), 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) {
            const int error = errno;
            close(input);
            throw PackError(outName + ": cannot write: " + std::strerror(error));
        }
    }
    close(input);
    if (total != entry.size) throw PackError(entry.hostPath + ": the file changed while it was packed");

    header.crc = crc;
    const off_t end = ftello(out);
    if (fseeko(out, headerAt, SEEK_SET) != 0) throw PackError(outName + ": cannot seek");
    WriteBytes(out, rar::EncodeFileHeader(header), outName);
    if (fseeko(out, end, SEEK_SET) != 0) throw PackError(outName + ": cannot seek");
}

void WriteArchive(const std::string& outName, const std::vector<PackEntry>& entries)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(outName.c_str(), "wb"), std::fclose);
    if (!out) throw PackError(outName + ": cannot create: " + std::strerror(errno));
    std::vector<char> buffer(kChunk);
    std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
    std::vector<char> chunk(kChunk);
    WriteBytes(out.get(), rar::EncodeArchiveStart(), outName);
    for (const PackEntry& entry : entries) {
        if (entry.isFolder) {
            rar::FileHeader header;
            header.name = entry.name;
            header.isFolder = true;
            header.attributes = entry.attributes;
            header.dosTime = entry.dosTime;
            WriteBytes(out.get(), rar::EncodeFileHeader(header), outName);
        } else {
            WriteFileEntry(out.get(), entry, outName, chunk);
        }
    }
    WriteBytes(out.get(), rar::EncodeArchiveEnd(), outName);
    if (std::fflush(out.get()) != 0 || std::ferror(out.get())) {
        throw PackError(outName + ": cannot write: " + std::strerror(errno));
    }
    if (std::fclose(out.release()) != 0) throw PackError(outName + ": cannot write: " + std::strerror(errno));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rarpack OUT.rar DIR\n");
        return 2;
    }
    const std::string outName = argv[1];
    std::string root = argv[2];
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The archive is written beside its final name and renamed at the end, so a failure never
    // leaves a partial OUT.rar for a later build step to take.
    const std::string temporary = outName + ".tmp";
    try {
        struct stat info {};
        if (stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) throw PackError(root + ": not a folder");
        GbkConverter gbk;
        std::vector<PackEntry> entries;
        Collect(root, std::string(), gbk, entries);
        std::sort(entries.begin(), entries.end(),
                  [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
        std::set<std::string> folded;
        for (const PackEntry& entry : entries) {
            if (!folded.insert(FoldedName(entry.name)).second) {
                throw PackError(entry.hostPath + ": another name differs from it only in case; Windows keeps one");
            }
        }
        WriteArchive(temporary, entries);
        if (std::rename(temporary.c_str(), outName.c_str()) != 0) {
            throw PackError(outName + ": cannot rename " + temporary + ": " + std::strerror(errno));
        }
    } catch (const std::exception& error) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "rarpack: %s\n", error.what());
        return 1;
    }
    return 0;
}
