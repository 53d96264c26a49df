// A small real program for the tests that start processes and wait for them.
//
//   child_program wait MS [FILE]   sleeps MS milliseconds, then (when FILE is given) writes
//                                  "done" into FILE, so a caller can tell whether it waited
//   child_program PACKED JAR       copies PACKED to JAR: started as unpack200.exe it stands in
//                                  for the suite's unpack tool, which leaves the jar at JAR
//
// Copied under another name (TAVO_WRITER.EXE) it is a process of that name for the
// running-suite tests.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "common/win/unique_resource.h"

namespace {

bool WriteDone(const char* path)
{
    UniqueHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), "done", 4, &written, nullptr) && written == 4;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "wait") == 0) {
        Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)));
        if (argc >= 4 && !WriteDone(argv[3])) return 2;
        return 0;
    }
    if (argc == 3) return CopyFileA(argv[1], argv[2], FALSE) ? 0 : 3;
    return 1;
}
