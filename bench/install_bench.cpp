// Measures the resource engine on the Wine machine:
//   1. InstallResources of the help-file payload against a plain CopyFileA loop over the same
//      tree, in one run, as a ratio (median of several alternating rounds);
//   2. ParseResourceSection of a descriptor with 5,000 resource entries, where every lookup
//      reads the file again.
// Usage: install_bench <payload folder holding resource\HelpFiles> [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/win/unique_resource.h"
#include "patch/steps/patch_job.h"
#include "patch/run_context.h"
#include "tests/support/host_paths.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The plain loop to compare with: the same tree, CopyFileA per file, folders made as needed.
bool CopyTreePlainly(const std::string& from, const std::string& to, unsigned long long& bytes)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA((from + "\\*").c_str(), &found));
    if (!search) return false;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!CopyTreePlainly(from + "\\" + name, to + "\\" + name, bytes)) return false;
        } else {
            if (!CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE)) return false;
            bytes += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (FindNextFileA(search.get(), &found));
    return true;
}

void WriteDescriptor(const std::string& path, int entries)
{
    std::string text = "; written by the benchmark\r\n[version]\r\nnew_tvo_version=0\r\n[resource]\r\n";
    text += "resource_num=" + std::to_string(entries) + "\r\n";
    for (int n = 1; n <= entries; ++n) {
        text += "resource" + std::to_string(n) + "=HelpFiles\\HelpFiles" + std::to_string(n) + "\\part.jar\r\n";
        text += "path" + std::to_string(n) + "=TARGETDIR\\HelpFiles\r\n";
    }
    WriteFileBytes(path, text);
    // A pack's descriptor reaches the machine with the time it was made, long before Patch reads
    // it: dated an hour back, as an unpacked one would be.
    UniqueHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time;
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    time.QuadPart -= 3600ull * 10000000ull;
    const FILETIME then = {time.LowPart, time.HighPart};
    SetFileTime(file.get(), nullptr, nullptr, &then);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: install_bench <payload folder> [rounds]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::string payload = WindowsPathOfHostFile(argv[1]);

    SuiteFixture suite;
    TempFolder pack;
    RunContext context;
    context.installDir = suite.installDir();
    context.programFolder = pack.path();
    context.javaHome = suite.installDir() + "\\Jre";

    // The pack folder as the launcher leaves it; copying it in also warms the file cache for both
    // contenders alike.
    unsigned long long bytes = 0;
    if (!CopyTreePlainly(payload + "\\resource", pack / "resource", bytes)) {
        std::fprintf(stderr, "install_bench: cannot read the payload below %s\n", payload.c_str());
        return 1;
    }
    WriteFileBytes(pack / "patch.ini",
                   "[version]\r\nnew_tvo_version=0\r\n[resource]\r\nresource_num=1\r\nresource1=HelpFiles\r\n"
                   "path1=TARGETDIR\\installed\r\n");

    std::vector<double> engine, plain;
    for (int round = 0; round < rounds; ++round) {
        RemoveTree(suite.installDir() + "\\installed");
        RemoveTree(suite.installDir() + "\\plain");
        unsigned long long copied = 0;
        const bool engineFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == engineFirst) {
                PatchJob job(context);
                job.ParseResourceSection();
                const LARGE_INTEGER start = Now();
                const bool ok = job.InstallResources();
                engine.push_back(Seconds(start, Now()));
                if (!ok) {
                    std::fprintf(stderr, "install_bench: InstallResources failed\n");
                    return 1;
                }
            } else {
                const LARGE_INTEGER start = Now();
                CopyTreePlainly(pack / "resource\\HelpFiles", suite.installDir() + "\\plain", copied);
                plain.push_back(Seconds(start, Now()));
            }
        }
    }
    const double ratio = Median(engine) / Median(plain);
    std::printf("payload: %.1f MB in the help-file tree\n", static_cast<double>(bytes) / 1048576.0);
    std::printf("InstallResources: median %.3f s of %d rounds\n", Median(engine), rounds);
    std::printf("CopyFileA loop:   median %.3f s of %d rounds\n", Median(plain), rounds);
    std::printf("ratio: %.2f (target: within 1.3)\n", ratio);

    const int entries = 5000;
    WriteDescriptor(pack / "patch.ini", entries);
    PatchJob job(context);
    const LARGE_INTEGER start = Now();
    job.ParseResourceSection();
    const double parse = Seconds(start, Now());
    std::printf("ParseResourceSection of %d entries: %.3f s, %zu pairs (target: under 0.3 s)\n", entries, parse,
                job.resourceList().size() / 2);
    return (ratio <= 1.3 && parse < 0.3) ? 0 : 3;
}
