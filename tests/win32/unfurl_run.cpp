/*
 * Sets up the environment of a launcher run, performs the run and reads back what it left. A
 * ScopedVariable has to exist before RunUnfurl is called, because a child gets its copy of the
 * environment when it is created. The child starts paused, so the robot is already watching when
 * Resume lets it run. EntryAfter searches the lines that LastRunEntries returns, while RecordValue
 * takes the text of a record.
 */
#include "tests/win32/unfurl_run.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name)
{
    // An environment value has at most 32767 characters, so the longest one still fits with its
    // terminating null.
    char area[32768] = {};
    const DWORD length = GetEnvironmentVariableA(name, area, sizeof area);
    hadValue_ = length > 0 && length < sizeof area;
    if (hadValue_) previous_.assign(area, length);
    SetEnvironmentVariableA(name, value);
}

ScopedVariable::~ScopedVariable()
{
    SetEnvironmentVariableA(name_.c_str(), hadValue_ ? previous_.c_str() : nullptr);
}

int RunUnfurl(const std::string& exe, const std::string& arguments, UserRobot& robot,
              const std::string& currentFolder, DWORD timeoutMs)
{
    ChildProcess unfurl("\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments), true, currentFolder);
    if (!unfurl.started()) return -1;
    robot.WatchProcess(unfurl.id());
    unfurl.Resume();
    return unfurl.Wait(timeoutMs);
}

std::vector<std::string> LastRunEntries(const std::string& installDir)
{
    const std::string log = ReadFileBytes(installDir + "\\patchlog.txt");
    // Searching from the end finds the newest header, so entries of earlier runs are left out.
    const size_t header = log.rfind("========== ");
    std::vector<std::string> entries;
    if (header == std::string::npos) return entries;
    size_t start = header;
    while (start < log.size()) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) end = log.size();
        const std::string entry = log.substr(start, end - start);
        if (!entry.empty()) entries.push_back(entry);
        start = end + 2;
    }
    return entries;
}

std::string EntryAfter(const std::vector<std::string>& entries, const std::string& prefix)
{
    for (const std::string& entry : entries) {
        if (entry.compare(0, prefix.size(), prefix) == 0) return entry.substr(prefix.size());
    }
    return std::string();
}

bool WaitForFile(const std::string& path, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    do {
        // Share mode 0 makes the open fail while another handle to the file is still open for
        // writing.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return false;
}

std::string RecordValue(const std::string& record, const std::string& key)
{
    const std::string wanted = key + "=";
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find("\r\n", start);
        if (end == std::string::npos) end = record.size();
        if (record.compare(start, wanted.size(), wanted) == 0) {
            // For key "code" and a first line "code=12", wanted.size() is 5 and end is 7, which
            // leaves the 2 characters "12".
            return record.substr(start + wanted.size(), end - start - wanted.size());
        }
        start = end + 2;
    }
    return std::string();
}
