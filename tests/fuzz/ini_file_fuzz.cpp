// Fuzz target for IniFile: any bytes as a file, looked up, updated, saved and read
// back. Besides the sanitizers it checks what must hold for every file: a saved
// file reads back as the lines that were saved.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "common/ini/ini_file.h"
#include "common/text/mbcs.h"
#include "tests/fuzz/fuzz_names.h"

namespace {

// The folder of the input file: a folder in memory where the system has one, so that the save's
// flushes to the disk cost little, else the temporary folder. Either way every input goes through
// a real file, its temporary and its rename.
std::filesystem::path InputFolder()
{
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path();
}

// One file per process, so parallel fuzzing jobs do not share it; removed when
// the process ends.
class InputFile {
public:
    InputFile() : path_((InputFolder() / ("ini_file_fuzz_" + std::to_string(::getpid()) + ".ini")).string()) {}
    ~InputFile()
    {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const std::string& InputPath()
{
    static const InputFile file;
    return file.path();
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Fail(const char* what)
{
    std::fprintf(stderr, "ini_file_fuzz: %s\n", what);
    std::abort();
}

bool SplitsBackUnchanged(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (line.find('\n') != std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = InputPath();
    WriteInput(path, data, size);

    IniFile ini(path, IsGbkLeadByte);
    if (!ini.Load()) {
        return 0;
    }
    const FuzzNames names = FuzzNamesFrom(ini.lines());
    for (const std::string& section : names.sections) {
        for (const std::string& key : names.keys) {
            ini.GetFileString(section, key, "0");
            ini.GetInt(section, key, 5);
        }
    }

    // A value taken from the data may hold any byte, LF and ';' included.
    const std::string value(reinterpret_cast<const char*>(data), size < 16 ? size : 16);
    ini.WriteString(names.sections.back(), names.keys.back(), value);
    ini.WriteString(names.sections.front(), names.keys.back(), "");
    if (!ini.WriteInt(names.sections.back(), names.keys.front(), static_cast<std::int32_t>(size))) {
        Fail("Save failed on a writable file");
    }

    const std::vector<std::string> saved = ini.lines();
    IniFile reader(path, IsGbkLeadByte);
    if (!reader.Load()) {
        Fail("saved file cannot be read");
    }
    if (SplitsBackUnchanged(saved) && reader.lines() != saved) {
        Fail("saved file reads back as other lines");
    }
    // The first object reloads what it saved; its lookups must agree with a fresh one.
    for (const std::string& section : names.sections) {
        for (const std::string& key : names.keys) {
            if (ini.GetFileString(section, key, "0") != reader.GetFileString(section, key, "0")) {
                Fail("two readers of one file disagree");
            }
        }
    }
    return 0;
}
