#pragma once
// What every benchmark of the Wine bench measures with: the performance counter, the median of
// the rounds, and a timed run of another program.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/win/unique_resource.h"

inline LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

inline double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// `text` of the ANSI code page as UTF-16.
inline std::wstring Wide(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(length > 0 ? length - 1 : 0, L'\0');
    if (length > 1) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], length);
    return wide;
}

inline std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Runs `commandLine` hidden and waits for it; the seconds it took, or a negative number (with a
// line on the error output naming `bench`) when it could not be started or did not end with exit
// code 0. The program's own output goes to the error output, off the figures.
inline double TimedRun(const char* bench, const std::string& commandLine)
{
    std::wstring line = Wide(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    const LARGE_INTEGER start = Now();
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &started)) {
        std::fprintf(stderr, "%s: cannot start %s\n", bench, commandLine.c_str());
        return -1;
    }
    UniqueProcessInformation process(started);
    WaitForSingleObject(process.process(), INFINITE);
    const double seconds = Seconds(start, Now());
    DWORD exitCode = 1;
    GetExitCodeProcess(process.process(), &exitCode);
    if (exitCode != 0) {
        std::fprintf(stderr, "%s: exit code %lu from %s\n", bench, static_cast<unsigned long>(exitCode),
                     commandLine.c_str());
        return -1;
    }
    return seconds;
}
