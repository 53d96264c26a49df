// Measures the whole delivery chain on the sample pack (the full-size payload) on the Wine
// machine, side by side with its peers, in one run:
//   1. the chain: the pack's Unfurl.exe run unattended (`auto`) on a fresh suite installation,
//      from its start until the chain has ended (TEMP\Tidy.dll gone, no Patch.exe and no
//      rundll32.exe running), and that time minus the chain's fixed pauses; where the time goes
//      is read off the lifetimes of the chain's processes;
//   2. an NSIS installer of the same payload, stored, run silently into the suite's folder;
//   3. a 7-Zip console self-extractor of the same payload, stored, run with -y into that folder;
//   4. the limit of this design: one write of the archive from a mapped file, one extraction by
//      UnRAR.exe, one copy of the extracted payload into the suite's folder with CopyFileW;
// and the launcher's peak private memory while it writes the archive.
// Targets: the chain minus its pauses at or under the NSIS installer and within 1.3 of the
// design's limit; the launcher's peak private bytes under 16 MB. Each time is the median of
// several rounds; the contenders take turns, each on a fresh suite installation.
// Usage: chain_bench <Unfurl.exe> <UnRAR.exe> <patch.rar> <stage folder> <NSIS installer|->
//                    <7-Zip SFX|-> [rounds]
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_watcher.h"
#include "common/win/file_tree.h"
#include "common/win/unique_resource.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/named_process.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The fixed pauses an unattended run of the sample pack goes through, in milliseconds:
// - the launcher's worker: 500 after the archive, 500 after the library and the extractor, 300
//   before the hand-off (launcher/extract_thread.cpp);
// - MagicDel's wait for the launcher to end (tidy/magic_del.cpp);
// - Patch's job: 200 after each of its three steps and 200 at 100 % (patch/steps/patch_job.cpp),
//   then 500 after a successful unattended run (AutoPatchThread, patch/worker_threads.cpp).
constexpr DWORD kPausesBeforeExtractorMs = 500 + 500;
constexpr DWORD kPauseBeforeHandOffMs = 300;
constexpr DWORD kLauncherPausesMs = kPausesBeforeExtractorMs + kPauseBeforeHandOffMs;
constexpr DWORD kTidyPauseMs = 2000;
constexpr DWORD kPatchPausesMs = 4 * 200 + 500;
constexpr DWORD kFixedPausesMs = kLauncherPausesMs + kTidyPauseMs + kPatchPausesMs;

// A chain that has not ended by then hangs.
constexpr DWORD kChainLimitMs = 120000;
// The launcher writes the archive from its mapped resource in writes of this size; so does the
// design's limit here.
constexpr DWORD kWriteChunk = 4 * 1024 * 1024;

// The number of files below `folder` and their bytes, without reading them.
void CountFiles(const std::wstring& folder, size_t& files, unsigned long long& bytes)
{
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!search.valid()) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CountFiles(folder + L"\\" + name, files, bytes);
        } else {
            ++files;
            bytes += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileW(search.get(), &found));
}

// What every contender has to leave: the stage's resource\HelpFiles as installDir\HelpFiles.
struct Payload {
    size_t files = 0;
    unsigned long long bytes = 0;
};

bool Installed(const std::string& installDir, const Payload& payload, const char* who)
{
    Payload there;
    CountFiles(Wide(installDir + "\\HelpFiles"), there.files, there.bytes);
    if (there.files == payload.files && there.bytes == payload.bytes) return true;
    std::fprintf(stderr, "chain_bench: %s left %u files of %llu bytes in HelpFiles, not %u of %llu\n", who,
                 static_cast<unsigned>(there.files), there.bytes, static_cast<unsigned>(payload.files),
                 payload.bytes);
    return false;
}

// Wine answers no private byte counts for a process (PrivateUsage and PeakPagefileUsage are 0), so
// the launcher's private memory is also read where Wine keeps it: the anonymous resident memory
// (RssAnon) of its host process, in /proc/<pid>/status of the Linux host (drive Z:). The mapped
// payload resource is file-backed and so not part of it, as on Windows.
class HostProcessMemory {
public:
    // Finds the host process whose program (the first word of its command line) ends in `name`.
    bool Find(const std::string& name)
    {
        WIN32_FIND_DATAA found;
        UniqueFindHandle search(FindFirstFileA("Z:\\proc\\*", &found));
        if (!search.valid()) return false;
        do {
            const std::string pid = found.cFileName;
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string line = ReadHostFile("Z:\\proc\\" + pid + "\\cmdline");
            line = line.substr(0, line.find('\0'));
            if (line.size() >= name.size() &&
                _stricmp(line.c_str() + line.size() - name.size(), name.c_str()) == 0) {
                status_ = "Z:\\proc\\" + pid + "\\status";
                return true;
            }
        } while (FindNextFileA(search.get(), &found));
        return false;
    }
    bool found() const { return !status_.empty(); }
    // Samples the process's anonymous resident bytes; keeps the most seen.
    void Sample()
    {
        if (status_.empty()) return;
        const std::string status = ReadHostFile(status_);
        const size_t at = status.find("RssAnon:");
        if (at == std::string::npos) return;
        const SIZE_T bytes = static_cast<SIZE_T>(std::strtoul(status.c_str() + at + 8, nullptr, 10)) * 1024;
        peak_ = std::max(peak_, bytes);
    }
    SIZE_T peak() const { return peak_; }

private:
    static std::string ReadHostFile(const std::string& path)
    {
        UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        std::string text;
        if (!file) return text;
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
        return text;
    }

    std::string status_;
    SIZE_T peak_ = 0;
};

// Where one run of the chain spent its time, from the processes' lifetimes, in seconds: the
// launcher until the extractor starts (its checks, dialog and payload writes, and 1.0 s of
// pauses); the extractor; from its end to RUNDLL32's start (0.3 s of pause); from there to
// Patch's start (MagicDel's 2 s); Patch (1.3 s of pauses); from Patch's end to the chain's end
// (the working folder's removal and the library's own).
struct ChainPhases {
    double launcher = 0, extractor = 0, handOff = 0, library = 0, patch = 0, cleanup = 0;
};

// The phases of a run whose processes were `runs`, the launcher's own start at `launcherStart`
// and the chain's end at `end`; false unless the run had exactly one extractor, one RUNDLL32 and
// one Patch, in that order.
bool PhasesOf(const std::vector<WatchedRun>& runs, unsigned long long launcherStart, unsigned long long end,
              ChainPhases& phases)
{
    if (runs.size() != 3 || _stricmp(runs[0].name.c_str(), "UnRAR.exe") != 0 ||
        _stricmp(runs[1].name.c_str(), "rundll32.exe") != 0 || _stricmp(runs[2].name.c_str(), "Patch.exe") != 0) {
        return false;
    }
    const WatchedRun& extractor = runs[0];
    const WatchedRun& host = runs[1];
    const WatchedRun& patch = runs[2];
    const auto seconds = [](unsigned long long from, unsigned long long to) {
        return to > from ? static_cast<double>(to - from) / 1e7 : 0.0;
    };
    phases.launcher = seconds(launcherStart, extractor.created);
    phases.extractor = seconds(extractor.created, extractor.exited);
    phases.handOff = seconds(extractor.exited, host.created);
    phases.library = seconds(host.created, patch.created);
    phases.patch = seconds(patch.created, patch.exited);
    phases.cleanup = seconds(patch.exited, end);
    return true;
}

struct ChainRound {
    double seconds = -1;
    ChainPhases phases;
    bool phasesRead = false;
    SIZE_T peakPrivateBytes = 0;     // the ended launcher's PeakPagefileUsage
    SIZE_T privateBytesAtEnd = 0;    // its PrivateUsage then
    SIZE_T sampledPrivateBytes = 0;  // the most PrivateUsage seen while it ran
    SIZE_T hostAnonymousBytes = 0;   // the most RssAnon of its host process seen while it ran
    bool hostProcessFound = false;
};

// One unattended run of the chain on the suite installation at hand, with `temp` as TEMP.
ChainRound RunTheChain(const std::string& unfurl, const TempFolder& temp)
{
    ChainRound round;
    // The launcher inherits TEMP; this program's own is set back once the chain has ended.
    char previous[MAX_PATH] = {}, previousTmp[MAX_PATH] = {};
    const bool hadTemp = GetEnvironmentVariableA("TEMP", previous, MAX_PATH) > 0;
    const bool hadTmp = GetEnvironmentVariableA("TMP", previousTmp, MAX_PATH) > 0;
    const auto restoreTemp = [&] {
        SetEnvironmentVariableA("TEMP", hadTemp ? previous : nullptr);
        SetEnvironmentVariableA("TMP", hadTmp ? previousTmp : nullptr);
    };
    SetEnvironmentVariableA("TEMP", temp.path().c_str());
    SetEnvironmentVariableA("TMP", temp.path().c_str());
    const std::string library = temp / "Tidy.dll";
    // Polled every 5 ms: the extractor, the shortest of them, runs for some 200 ms.
    ProcessWatcher watcher({"UnRAR.exe", "rundll32.exe", "Patch.exe"}, false, 5);
    const LARGE_INTEGER start = Now();
    ChildProcess launcher(Quoted(unfurl) + " auto");
    if (!launcher.started()) {
        std::fprintf(stderr, "chain_bench: cannot start %s\n", unfurl.c_str());
        restoreTemp();
        return round;
    }
    HostProcessMemory host;
    // The chain has ended once the launcher has, the library has removed itself and neither its
    // host nor Patch runs.
    for (;;) {
        const bool launcherRuns = launcher.running();
        if (launcherRuns) {
            if (!host.found()) host.Find("Unfurl.exe");
            host.Sample();
            PROCESS_MEMORY_COUNTERS_EX counters = {};
            counters.cb = sizeof counters;
            if (GetProcessMemoryInfo(launcher.handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                     sizeof counters)) {
                round.sampledPrivateBytes = std::max(round.sampledPrivateBytes, counters.PrivateUsage);
            }
        } else if (!FileExists(library) && ProcessesNamed("Patch.exe").empty() &&
                   ProcessesNamed("rundll32.exe").empty()) {
            break;
        }
        if (Seconds(start, Now()) * 1000 > kChainLimitMs) {
            std::fprintf(stderr, "chain_bench: the chain did not end within %lu ms\n",
                         static_cast<unsigned long>(kChainLimitMs));
            restoreTemp();
            return round;
        }
        Sleep(10);
    }
    round.seconds = Seconds(start, Now());
    const unsigned long long end = SystemTicksNow();
    restoreTemp();
    watcher.Stop();
    std::vector<WatchedRun> runs;
    FILETIME created, exited, kernel, user;
    if (watcher.Runs(runs) && GetProcessTimes(launcher.handle(), &created, &exited, &kernel, &user)) {
        round.phasesRead = PhasesOf(runs, FileTimeTicks(created), end, round.phases);
    }
    round.hostAnonymousBytes = host.peak();
    round.hostProcessFound = host.found();
    DWORD exitCode = 1;
    GetExitCodeProcess(launcher.handle(), &exitCode);
    if (exitCode != 0) {
        std::fprintf(stderr, "chain_bench: the launcher ended with exit code %lu\n",
                     static_cast<unsigned long>(exitCode));
        round.seconds = -1;
    }
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(launcher.handle(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters)) {
        round.peakPrivateBytes = counters.PeakPagefileUsage;
        round.privateBytesAtEnd = counters.PrivateUsage;
    }
    return round;
}

// Writes the mapped `bytes` to `path` in writes of kWriteChunk.
bool WriteMapped(const std::wstring& path, const char* bytes, size_t size)
{
    UniqueHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    if (!out) return false;
    for (size_t at = 0; at < size;) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(kWriteChunk, size - at));
        DWORD written = 0;
        if (!WriteFile(out.get(), bytes + at, chunk, &written, nullptr) || written != chunk) return false;
        at += chunk;
    }
    return true;
}

// Copies the tree `from` into `to` (made as needed) with one CopyFileW per file.
bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW((from + L"\\*").c_str(), &found));
    if (!search.valid()) return false;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring source = from + L"\\" + name;
        const std::wstring target = to + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!CopyTree(source, target)) return false;
        } else if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
            return false;
        }
    } while (FindNextFileW(search.get(), &found));
    return true;
}

// One run of the design's limit: its time and its three parts, in seconds.
struct LimitRound {
    double seconds = -1, write = 0, extract = 0, copy = 0;
};

// The limit of this design: the archive written once, extracted once, its payload copied once.
LimitRound RunTheLimit(const std::string& unrar, const char* archive, size_t archiveSize, const TempFolder& temp,
                       const std::string& installDir)
{
    LimitRound round;
    const std::string written = temp / "patch.rar";
    const std::string work = temp / "TavoPatch1";
    const LARGE_INTEGER start = Now();
    if (!CreateDirectoryW(Wide(work).c_str(), nullptr) || !WriteMapped(Wide(written), archive, archiveSize)) {
        std::fprintf(stderr, "chain_bench: the design's limit could not write the archive (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return round;
    }
    const LARGE_INTEGER archiveWritten = Now();
    if (TimedRun("chain_bench", Quoted(unrar) + " x " + Quoted(written) + " " + Quoted(work + "\\")) < 0) return round;
    const LARGE_INTEGER extracted = Now();
    if (!CopyTree(Wide(work + "\\resource\\HelpFiles"), Wide(installDir + "\\HelpFiles"))) {
        std::fprintf(stderr, "chain_bench: the design's limit could not copy the payload\n");
        return round;
    }
    const LARGE_INTEGER copied = Now();
    round.write = Seconds(start, archiveWritten);
    round.extract = Seconds(archiveWritten, extracted);
    round.copy = Seconds(extracted, copied);
    round.seconds = Seconds(start, copied);
    return round;
}

// What this machine charges for memory it has not used for a while: the archive's bytes written
// into a new file after `idleMs` without writes, then at once once more, in seconds. A virtual
// machine that hands memory back to its host while it is free pays for each page again on first
// use; every contender pays it for every byte it writes.
void FreshMemoryWrites(const char* archive, size_t archiveSize, const TempFolder& temp, DWORD idleMs,
                       double& first, double& again)
{
    const std::wstring path = Wide(temp / "fresh.bin");
    Sleep(idleMs);
    LARGE_INTEGER start = Now();
    first = WriteMapped(path, archive, archiveSize) ? Seconds(start, Now()) : -1;
    DeleteFileW(path.c_str());
    start = Now();
    again = WriteMapped(path, archive, archiveSize) ? Seconds(start, Now()) : -1;
    DeleteFileW(path.c_str());
}

double Megabytes(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The median of one phase over the rounds.
double MedianPhase(const std::vector<ChainPhases>& rounds, double ChainPhases::*phase)
{
    std::vector<double> values;
    for (const ChainPhases& round : rounds) values.push_back(round.*phase);
    return Median(values);
}

double MedianPart(const std::vector<LimitRound>& rounds, double LimitRound::*part)
{
    std::vector<double> values;
    for (const LimitRound& round : rounds) values.push_back(round.*part);
    return Median(values);
}

enum class Contender { Chain, Limit, Nsis, SevenZipSfx };

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: chain_bench <Unfurl.exe> <UnRAR.exe> <patch.rar> <stage folder> "
                             "<NSIS installer|-> <7-Zip SFX|-> [rounds]\n");
        return 2;
    }
    const std::string unfurl = WindowsPathOfHostFile(argv[1]);
    const std::string unrar = WindowsPathOfHostFile(argv[2]);
    const std::string archivePath = WindowsPathOfHostFile(argv[3]);
    const std::string stage = WindowsPathOfHostFile(argv[4]);
    const bool haveNsis = std::string(argv[5]) != "-";
    const std::string nsis = haveNsis ? WindowsPathOfHostFile(argv[5]) : std::string();
    const bool haveSfx = std::string(argv[6]) != "-";
    const std::string sfx = haveSfx ? WindowsPathOfHostFile(argv[6]) : std::string();
    const int rounds = argc > 7 ? std::max(1, std::atoi(argv[7])) : 3;
    // A user's Windows session always has its desktop. Wine's desktop process ends a moment after
    // the last program that uses it, and the next program with a window waits for a new one to
    // start (some 0.3 s here); the bench keeps a window of its own for as long as it runs.
    const HWND keepDesktop = CreateWindowExA(0, "STATIC", "chain_bench", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                             GetModuleHandleA(nullptr), nullptr);

    Payload payload;
    CountFiles(Wide(stage + "\\resource\\HelpFiles"), payload.files, payload.bytes);
    if (payload.files == 0) {
        std::fprintf(stderr, "chain_bench: no payload below %s\n", stage.c_str());
        return 1;
    }

    // The design's limit writes the archive's bytes from a mapped file, as the launcher writes
    // them from its mapped resource.
    UniqueHandle archiveFile(CreateFileW(Wide(archivePath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER archiveSize = {};
    if (!archiveFile || !GetFileSizeEx(archiveFile.get(), &archiveSize)) {
        std::fprintf(stderr, "chain_bench: cannot open %s\n", archivePath.c_str());
        return 1;
    }
    UniqueHandle mapping(CreateFileMappingW(archiveFile.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    const char* archive =
        mapping ? static_cast<const char*>(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (archive == nullptr) {
        std::fprintf(stderr, "chain_bench: cannot map %s\n", archivePath.c_str());
        return 1;
    }
    const size_t archiveBytes = static_cast<size_t>(archiveSize.QuadPart);

    std::vector<Contender> contenders = {Contender::Chain, Contender::Limit};
    if (haveNsis) contenders.push_back(Contender::Nsis);
    if (haveSfx) contenders.push_back(Contender::SevenZipSfx);
    std::vector<double> chain, installer, selfExtractor;
    std::vector<ChainPhases> phases;
    std::vector<LimitRound> limit;
    SIZE_T peakPrivate = 0, privateAtEnd = 0, sampledPrivate = 0, hostAnonymous = 0;
    bool hostFound = true;
    for (int round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            const Contender who = contenders[(turn + round) % contenders.size()];
            SuiteFixture suite;
            TempFolder temp;
            double seconds = -1;
            const char* name = "";
            switch (who) {
            case Contender::Chain: {
                name = "the chain";
                const ChainRound run = RunTheChain(unfurl, temp);
                seconds = run.seconds;
                peakPrivate = std::max(peakPrivate, run.peakPrivateBytes);
                privateAtEnd = std::max(privateAtEnd, run.privateBytesAtEnd);
                sampledPrivate = std::max(sampledPrivate, run.sampledPrivateBytes);
                hostAnonymous = std::max(hostAnonymous, run.hostAnonymousBytes);
                hostFound = hostFound && run.hostProcessFound;
                if (seconds >= 0) chain.push_back(seconds);
                if (seconds >= 0 && run.phasesRead) phases.push_back(run.phases);
                break;
            }
            case Contender::Limit: {
                name = "the design's limit";
                const LimitRound run = RunTheLimit(unrar, archive, archiveBytes, temp, suite.installDir());
                seconds = run.seconds;
                if (seconds >= 0) limit.push_back(run);
                break;
            }
            case Contender::Nsis:
                name = "the NSIS installer";
                // /D= comes last and unquoted, blanks and all.
                seconds = TimedRun("chain_bench", Quoted(nsis) + " /S /D=" + suite.installDir());
                if (seconds >= 0) installer.push_back(seconds);
                break;
            case Contender::SevenZipSfx:
                name = "the 7-Zip SFX";
                seconds = TimedRun("chain_bench", Quoted(sfx) + " -y " + Quoted("-o" + suite.installDir()));
                if (seconds >= 0) selfExtractor.push_back(seconds);
                break;
            }
            if (seconds < 0 || !Installed(suite.installDir(), payload, name)) {
                std::fprintf(stderr, "chain_bench: %s failed in round %d\n", name, round + 1);
                return 1;
            }
        }
    }
    double freshFirst = -1, freshAgain = -1;
    {
        TempFolder temp;
        FreshMemoryWrites(archive, archiveBytes, temp, 3000, freshFirst, freshAgain);
    }
    UnmapViewOfFile(archive);
    if (keepDesktop != nullptr) DestroyWindow(keepDesktop);

    const double pauses = kFixedPausesMs / 1000.0;
    const double chainTotal = Median(chain);
    const double chainNet = chainTotal - pauses;
    const double theLimit = MedianPart(limit, &LimitRound::seconds);
    std::printf("sample pack (%u files, %.1f MB): the chain, Unfurl.exe auto to its end, median %.3f s of %d rounds\n",
                static_cast<unsigned>(payload.files), payload.bytes / (1024.0 * 1024.0), chainTotal, rounds);
    std::printf("the chain's fixed pauses: %.3f s (the launcher %.1f s, MagicDel %.1f s, Patch %.1f s); "
                "the chain without them %.3f s\n",
                pauses, kLauncherPausesMs / 1000.0, kTidyPauseMs / 1000.0, kPatchPausesMs / 1000.0, chainNet);
    if (phases.size() == chain.size()) {
        std::printf("  where it goes, without the pauses (medians): the launcher until the extractor starts %.3f s, "
                    "the extractor %.3f s, on to RUNDLL32's start %.3f s, on to Patch's start %.3f s, Patch %.3f s, "
                    "the cleanup after Patch %.3f s\n",
                    MedianPhase(phases, &ChainPhases::launcher) - kPausesBeforeExtractorMs / 1000.0,
                    MedianPhase(phases, &ChainPhases::extractor),
                    MedianPhase(phases, &ChainPhases::handOff) - kPauseBeforeHandOffMs / 1000.0,
                    MedianPhase(phases, &ChainPhases::library) - kTidyPauseMs / 1000.0,
                    MedianPhase(phases, &ChainPhases::patch) - kPatchPausesMs / 1000.0,
                    MedianPhase(phases, &ChainPhases::cleanup));
    } else {
        std::printf("  where it goes: not read (a round's processes were not all seen)\n");
    }
    bool met = true;
    if (haveNsis) {
        const double nsisMedian = Median(installer);
        const double nsisRatio = chainNet / nsisMedian;
        std::printf("NSIS installer, stored, /S: median %.3f s: the chain without its pauses at %.2f of it "
                    "(target: at or under 1.00)\n",
                    nsisMedian, nsisRatio);
        met = met && nsisRatio <= 1.0;
    } else {
        std::printf("NSIS installer: skipped (no installer was made; makensis missing)\n");
        met = false;
    }
    if (haveSfx) {
        const double sfxMedian = Median(selfExtractor);
        std::printf("7-Zip console SFX, stored, -y: median %.3f s: the chain without its pauses at %.2f of it\n",
                    sfxMedian, chainNet / sfxMedian);
    } else {
        std::printf("7-Zip console SFX: skipped (its module could not be built from Debian's 7zip source)\n");
    }
    const double limitRatio = chainNet / theLimit;
    std::printf("the design's limit (one write of the archive, UnRAR.exe x, CopyFileW of the payload): median "
                "%.3f s (write %.3f s, extraction %.3f s, copy %.3f s): the chain without its pauses at %.2f of it "
                "(target: within 1.3)\n",
                theLimit, MedianPart(limit, &LimitRound::write), MedianPart(limit, &LimitRound::extract),
                MedianPart(limit, &LimitRound::copy), limitRatio);
    met = met && limitRatio <= 1.3;
    if (freshFirst >= 0 && freshAgain >= 0) {
        std::printf("this machine's price of memory it has not used for a while: the archive's %.1f MB written "
                    "after 3 s without writes %.3f s, at once again %.3f s\n",
                    archiveBytes / (1024.0 * 1024.0), freshFirst, freshAgain);
    }
    std::printf("Unfurl.exe's peak private bytes (PeakPagefileUsage once it had ended): %.1f MB (PrivateUsage "
                "then %.1f MB, the most seen while it ran %.1f MB) (target: under 16 MB)\n",
                Megabytes(peakPrivate), Megabytes(privateAtEnd), Megabytes(sampledPrivate));
    constexpr SIZE_T kMemoryTarget = 16u * 1024 * 1024;
    if (peakPrivate > 0) {
        met = met && peakPrivate < kMemoryTarget;
    } else if (hostFound && hostAnonymous > 0) {
        // The launcher's image is page-aligned in its file, so Wine maps it, bound-in payload and
        // all, from the file as Windows does: what is anonymous is Wine's own and the launcher's.
        std::printf("Wine counts no private bytes; the launcher's host process, sampled every 10 ms while it "
                    "ran: at most %.1f MB of anonymous resident memory (RssAnon) (target: under 16 MB)\n",
                    Megabytes(hostAnonymous));
        met = met && hostAnonymous < kMemoryTarget;
    } else {
        std::printf("the launcher's private memory could not be measured\n");
        met = false;
    }
    return met ? 0 : 3;
}
