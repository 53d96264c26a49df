// Measures the jar step on the Wine machine: a patch jar of about 10 MB with three packages is
// unpacked into the pack folder and its packages are put into the suite's main jar by the test
// installation's jar tool (the host's JDK through the forwarding jar.exe). Reports, as the median
// of several rounds, the step's time and the share of it that the tool runs take: a watcher holds
// every jar.exe this process starts and reads its lifetime off the system when it has ended.
// Usage: jar_bench <suite jar> <patch jar> [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/suite/installed_suite.h"
#include "bench/bench_support.h"
#include "bench/process_watcher.h"
#include "common/win/unique_resource.h"
#include "patch/run_context.h"
#include "patch/steps/patch_job.h"
#include "tests/support/host_paths.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// The packages of the bench's patch jar, as a descriptor lists them.
const char* const kPackages[] = {"com/tavo/editor", "com/tavo/sheet", "help viewer"};
constexpr char kPatchJar[] = "Tavo_patch.jar";

std::string Descriptor()
{
    std::string text =
        "[version]\r\nnew_tvo_version=0\r\n[resource]\r\nresource_num=0\r\n[delfile]\r\ndelfile_num=0\r\n"
        "[jar]\r\nname=" + std::string(kPatchJar) + "\r\n[package]\r\ncount=3\r\n";
    for (int i = 0; i < 3; ++i) text += "name" + std::to_string(i + 1) + "=" + kPackages[i] + "\r\n";
    return text;
}

long long FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: jar_bench <suite jar> <patch jar> [rounds]\n");
        return 2;
    }
    const std::string suiteJar = WindowsPathOfHostFile(argv[1]);
    const std::string patchJar = WindowsPathOfHostFile(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    SuiteOptions options;
    options.javaTools = true;
    SuiteFixture suite(options);
    char home[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, home);

    std::vector<double> stepTimes, toolTimes;
    long long before = 0, after = 0;
    for (int round = 0; round < rounds; ++round) {
        // A fresh pack folder and the suite's jar as installed, every round.
        TempFolder pack;
        const std::string installedJar = suite.installDir() + "\\" + kMainJar;
        CreateDirectoryA((pack / "resource").c_str(), nullptr);
        if (!CopyFileA(suiteJar.c_str(), installedJar.c_str(), FALSE) ||
            !CopyFileA(patchJar.c_str(), (pack / "resource\\" + kPatchJar).c_str(), FALSE)) {
            std::fprintf(stderr, "jar_bench: cannot place the jars (%s, %s)\n", suiteJar.c_str(), patchJar.c_str());
            return 1;
        }
        WriteFileBytes(pack / "patch.ini", Descriptor());
        RunContext context;
        context.installDir = suite.installDir();
        context.programFolder = pack.path();
        context.javaHome = suite.installDir() + "\\Jre";

        PatchJob job(context);
        if (!job.ParseJarSection() || !job.BuildPackageArgs()) {
            std::fprintf(stderr, "jar_bench: the descriptor's jar entries were not taken\n");
            return 1;
        }
        before = FileSize(installedJar);
        // A tool run of the step lasts some hundred milliseconds, far longer than a poll.
        ProcessWatcher watcher({"jar.exe"}, true, 2);
        const LARGE_INTEGER start = Now();
        const bool updated = job.UpdateJarPackages();
        const double step = Seconds(start, Now());
        watcher.Stop();
        SetCurrentDirectoryA(home);  // the step leaves the pack folder current, which goes now
        after = FileSize(installedJar);

        // One run unpacks the patch jar, one per package updates the copy of the suite's jar.
        std::vector<WatchedRun> seen;
        const bool timesRead = watcher.Runs(seen);
        std::vector<double> runs;
        for (const WatchedRun& run : seen) runs.push_back(run.Seconds());
        if (!updated || !timesRead || runs.size() != 4) {
            std::fprintf(stderr, "jar_bench: round %d: step %s, %zu tool runs seen (4 expected)\n", round + 1,
                         updated ? "succeeded" : "failed", runs.size());
            return 1;
        }
        double inTools = 0;
        for (double run : runs) inTools += run;
        stepTimes.push_back(step);
        toolTimes.push_back(inTools);
        std::printf("round %d: step %.3f s, jar tool %.3f s (%.0f%%): xf %.3f s, uf %.3f + %.3f + %.3f s\n",
                    round + 1, step, inTools, 100.0 * inTools / step, runs[0], runs[1], runs[2], runs[3]);
    }
    const double step = Median(stepTimes);
    const double tool = Median(toolTimes);
    std::printf("patch jar: %.1f MB, 3 packages; suite jar: %.1f MB before, %.1f MB after\n",
                static_cast<double>(FileSize(patchJar)) / 1048576.0, static_cast<double>(before) / 1048576.0,
                static_cast<double>(after) / 1048576.0);
    std::printf("jar step: median %.3f s of %d rounds; in the jar tool (4 runs): median %.3f s, %.0f%% of the step\n",
                step, rounds, tool, 100.0 * tool / step);
    return 0;
}
