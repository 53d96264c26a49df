// Stands in for Patch.exe in the cleanup library's tests: the test copies it into a working
// folder under the name the command gives. It records how it was started into the file that
// TAVO_STANDIN_RECORD names (outside the working folder, so that the record outlives the folder):
// its whole command line, its current folder and the tick count of its start, one per line. It
// then waits TAVO_STANDIN_SLEEP_MS milliseconds, if given, so that a test can look at the working
// folder while "Patch" still runs.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "common/win/unique_resource.h"

namespace {

std::string Variable(const char* name)
{
    // Read in UTF-16 and converted here: Wine's GetEnvironmentVariableA cuts a value at its
    // number of UTF-16 units, which is less than its bytes when it holds GBK characters.
    wchar_t wideName[64] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, 64);
    wchar_t wide[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(wideName, wide, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return std::string();
    char value[MAX_PATH * 4] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, value, sizeof value, nullptr, nullptr);
    return value;
}

// Written beside the record and renamed over it, so that a test polling for the record never
// reads half of it.
bool WriteRecord(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".part";
    {
        UniqueHandle file(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD written = 0;
        if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size()) {
            return false;
        }
    }
    return MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const DWORD started = GetTickCount();
    char current[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof current, current);
    const std::string record = Variable("TAVO_STANDIN_RECORD");
    if (!record.empty()) {
        WriteRecord(record, std::string(GetCommandLineA()) + "\n" + current + "\n" + std::to_string(started) + "\n");
    }
    const std::string sleep = Variable("TAVO_STANDIN_SLEEP_MS");
    if (!sleep.empty()) Sleep(static_cast<DWORD>(std::strtoul(sleep.c_str(), nullptr, 10)));
    return 0;
}
