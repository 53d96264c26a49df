// Measures the payload extractor on the Wine machine, in one run:
//   1. UnRAR.exe on the sample pack's archive against 7-Zip's 7za.exe on a stored .7z of the same
//      files (target: within 1.1);
//   2. UnRAR.exe on an archive of 10,000 files of 10 KB against a plain CreateFileW/WriteFile
//      loop that writes the same tree (target: within 1.5).
// Each figure is the median of several rounds; the contenders take turns, each into a new folder.
// Usage: archive_bench <UnRAR.exe> <7za.exe> <pack.rar> <pack.7z> <small.rar> [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/win/unique_resource.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"

namespace {

// The tree of the small-file case, as the build's generator writes it: 100 folders of 100 files.
constexpr int kSmallFolders = 100;
constexpr int kSmallFilesPerFolder = 100;
constexpr DWORD kSmallFileSize = 10 * 1024;

// The plain loop to compare with: the small-file tree written with CreateFileW and one WriteFile
// per file, folders made as needed.
double WritePlainly(const std::wstring& destination)
{
    const std::string bytes = PatternBytes(kSmallFileSize, 7);
    const LARGE_INTEGER start = Now();
    CreateDirectoryW(destination.c_str(), nullptr);
    for (int folder = 0; folder < kSmallFolders; ++folder) {
        wchar_t name[32];
        swprintf(name, 32, L"\\d%03d", folder);
        const std::wstring path = destination + name;
        CreateDirectoryW(path.c_str(), nullptr);
        for (int file = 0; file < kSmallFilesPerFolder; ++file) {
            wchar_t fileName[32];
            swprintf(fileName, 32, L"\\f%03d.bin", file);
            UniqueHandle out(CreateFileW((path + fileName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            if (!out || !WriteFile(out.get(), bytes.data(), kSmallFileSize, &written, nullptr) ||
                written != kSmallFileSize) {
                return -1;
            }
        }
    }
    return Seconds(start, Now());
}

// Runs the two contenders `rounds` times each, taking turns, each into a new folder below `work`;
// false when a run failed.
template <typename First, typename Second>
bool TakeTurns(int rounds, const TempFolder& work, First first, Second second, std::vector<double>& firstTimes,
               std::vector<double>& secondTimes)
{
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool firstsTurn = (turn == 0) == (round % 2 == 0);
            const std::string destination = work / (firstsTurn ? "one" : "two");
            RemoveTree(destination);
            const double seconds = firstsTurn ? first(destination) : second(destination);
            RemoveTree(destination);
            if (seconds < 0) return false;
            (firstsTurn ? firstTimes : secondTimes).push_back(seconds);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: archive_bench <UnRAR.exe> <7za.exe> <pack.rar> <pack.7z> <small.rar> [rounds]\n");
        return 2;
    }
    const std::string unrar = Quoted(WindowsPathOfHostFile(argv[1]));
    const std::string sevenZip = Quoted(WindowsPathOfHostFile(argv[2]));
    const std::string packRar = Quoted(WindowsPathOfHostFile(argv[3]));
    const std::string pack7z = Quoted(WindowsPathOfHostFile(argv[4]));
    const std::string smallRar = Quoted(WindowsPathOfHostFile(argv[5]));
    const int rounds = argc > 6 ? std::max(1, std::atoi(argv[6])) : 5;
    TempFolder work;

    const auto timedRun = [](const std::string& commandLine) { return TimedRun("archive_bench", commandLine); };
    std::vector<double> ours, peer;
    if (!TakeTurns(
            rounds, work,
            [&](const std::string& to) { return timedRun(unrar + " x " + packRar + " " + Quoted(to)); },
            [&](const std::string& to) { return timedRun(sevenZip + " x -y -o" + Quoted(to) + " " + pack7z); },
            ours, peer)) {
        return 1;
    }
    const double packRatio = Median(ours) / Median(peer);
    std::printf("sample pack: UnRAR.exe median %.3f s, 7za.exe x median %.3f s of %d rounds: ratio %.2f "
                "(target: within 1.1)\n",
                Median(ours), Median(peer), rounds, packRatio);

    std::vector<double> small, plain;
    if (!TakeTurns(
            rounds, work,
            [&](const std::string& to) { return timedRun(unrar + " x " + smallRar + " " + Quoted(to)); },
            [&](const std::string& to) { return WritePlainly(Wide(to)); }, small, plain)) {
        return 1;
    }
    const double smallRatio = Median(small) / Median(plain);
    std::printf("10,000 files of 10 KB: UnRAR.exe median %.3f s, CreateFileW/WriteFile loop median %.3f s: "
                "ratio %.2f (target: within 1.5)\n",
                Median(small), Median(plain), smallRatio);
    return (packRatio <= 1.1 && smallRatio <= 1.5) ? 0 : 3;
}
