#pragma once

// The few file operations IniFile needs from the operating system. Exactly one
// implementation is linked into a program: ini_file_io_win32.cpp in the Windows
// programs, ini_file_io_posix.cpp in the native tests and fuzz targets. Paths are
// byte strings in the system's ANSI code page and are passed on unconverted.

#include <cstdint>
#include <string>

// Replaces the content of `bytes` with every byte of the file at `path`, read in
// binary form (no CR LF or Ctrl-Z translation). The capacity of `bytes` is reused,
// so repeated reads of a file of the same size do not allocate. Answers false when
// the file cannot be opened or a read fails part way; `bytes` then holds nothing
// the caller may use.
bool ReadIniFileBytes(const std::string& path, std::string& bytes);

// Makes `bytes` the whole content of the file at `path`. The bytes go to a new
// temporary file in the same folder, which is flushed to the disk and then renamed
// over `path`, so the old file stays whole until the new one is complete. Answers
// false when the temporary cannot be made or written, when the target is read-only
// or when the rename fails; the temporary is then removed and the old file is
// untouched.
bool ReplaceIniFileBytes(const std::string& path, const std::string& bytes);

// When a file was last written and how large it is, with the clock's time of the question, all
// in units of 100 ns: enough to tell that a file read before is unchanged without reading it.
struct IniFileStamp {
    std::uint64_t size = 0;
    std::uint64_t writeTime = 0;
    std::uint64_t askedAt = 0;
};

// The time a file system may round a write time to, in the units above: a file written within
// this time before it was read may have changed again with the same stamp.
inline constexpr std::uint64_t kIniFileTimeResolution = 2 * 10000000ull;

// Fills `stamp` for the file at `path`; false when the file cannot be asked about.
bool QueryIniFileStamp(const std::string& path, IniFileStamp& stamp);
