#pragma once
// Running a real Unfurl.exe on the Wine machine for the launcher's tests: the environment its
// child process inherits, the run itself under the user robot's eyes, and what it leaves behind
// (the suite's log, the stand-ins' records).

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/user_robot.h"

// Sets the environment variable `name` of the test's process to `value` (null: removes it) for
// the object's life, so that the children started meanwhile inherit it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::string previous_;
    bool hadValue_ = false;
};

// Runs `exe` (a Windows path) with the argument text `arguments` (after a blank) in
// `currentFolder` (empty: the test's), watched by `robot` from its first instruction. Answers
// its exit code; -1 when it could not be started or did not end within `timeoutMs`.
int RunUnfurl(const std::string& exe, const std::string& arguments, UserRobot& robot,
              const std::string& currentFolder = std::string(), DWORD timeoutMs = 60000);

// The entries of the last run in installDir\patchlog.txt: the text after the last run header,
// one entry a line (the header's own line first).
std::vector<std::string> LastRunEntries(const std::string& installDir);

// The value of the entry that begins with `prefix`; empty when there is none.
std::string EntryAfter(const std::vector<std::string>& entries, const std::string& prefix);

// Waits until `path` exists and can be read whole (its writer has closed it); false when the
// time ran out first.
bool WaitForFile(const std::string& path, DWORD timeoutMs);

// The "key=value" lines of a stand-in's record, the value of `key`.
std::string RecordValue(const std::string& record, const std::string& key);
