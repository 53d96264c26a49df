#pragma once
// Holds every process of the names asked for that starts while the watcher runs, polling the
// process list from a thread of its own, and reads each one's lifetime off the system
// (GetProcessTimes) once it has ended: the benchmarks' programs under watch run for a hundred
// milliseconds or more, far longer than a poll.

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "common/win/unique_resource.h"

// One watched process: its executable's name and its start and end on the system clock, in
// 100-nanosecond units.
struct WatchedRun {
    std::string name;
    unsigned long long created = 0;
    unsigned long long exited = 0;
    double Seconds() const { return static_cast<double>(exited - created) / 1e7; }
};

inline unsigned long long FileTimeTicks(const FILETIME& time)
{
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The system clock now, in the units of WatchedRun.
inline unsigned long long SystemTicksNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return FileTimeTicks(now);
}

class ProcessWatcher {
public:
    // Watches for processes whose executable is one of `names` (letter case aside); with
    // `childrenOnly`, only those this process started itself.
    ProcessWatcher(std::vector<std::string> names, bool childrenOnly, DWORD pollMs)
        : names_(std::move(names)), childrenOnly_(childrenOnly), pollMs_(pollMs), stop_(false),
          thread_(CreateThread(nullptr, 0, Watch, this, 0, nullptr))
    {
    }
    ~ProcessWatcher() { Stop(); }
    ProcessWatcher(const ProcessWatcher&) = delete;
    ProcessWatcher& operator=(const ProcessWatcher&) = delete;

    // Ends the watching; after it, Runs() answers what was seen.
    void Stop()
    {
        if (!thread_) return;
        stop_ = true;
        WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
    }

    // Every process seen, in the order they started; false when one of them has not ended or its
    // times cannot be read. Only after Stop().
    bool Runs(std::vector<WatchedRun>& runs) const
    {
        runs.clear();
        for (const Seen& seen : seen_) {
            FILETIME created, exited, kernel, user;
            if (WaitForSingleObject(seen.process.get(), 0) != WAIT_OBJECT_0) return false;
            if (!GetProcessTimes(seen.process.get(), &created, &exited, &kernel, &user)) return false;
            runs.push_back({seen.name, FileTimeTicks(created), FileTimeTicks(exited)});
        }
        std::sort(runs.begin(), runs.end(),
                  [](const WatchedRun& a, const WatchedRun& b) { return a.created < b.created; });
        return true;
    }

private:
    struct Seen {
        DWORD id;
        std::string name;
        UniqueHandle process;
    };

    static DWORD WINAPI Watch(void* parameter)
    {
        auto& watcher = *static_cast<ProcessWatcher*>(parameter);
        while (!watcher.stop_) {
            watcher.Look();
            Sleep(watcher.pollMs_);
        }
        watcher.Look();
        return 0;
    }

    bool Wanted(const PROCESSENTRY32& entry) const
    {
        if (childrenOnly_ && entry.th32ParentProcessID != GetCurrentProcessId()) return false;
        for (const std::string& name : names_) {
            if (_stricmp(entry.szExeFile, name.c_str()) == 0) return true;
        }
        return false;
    }

    void Look()
    {
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) return;
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
            if (!Wanted(entry)) continue;
            const DWORD id = entry.th32ProcessID;
            if (std::any_of(seen_.begin(), seen_.end(), [id](const Seen& seen) { return seen.id == id; })) continue;
            UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id));
            if (!process) continue;
            seen_.push_back({id, entry.szExeFile, std::move(process)});
        }
    }

    const std::vector<std::string> names_;
    const bool childrenOnly_;
    const DWORD pollMs_;
    std::atomic<bool> stop_;
    std::vector<Seen> seen_;
    UniqueHandle thread_;
};
