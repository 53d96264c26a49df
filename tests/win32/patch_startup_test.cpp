// Patch.exe started as a process on the Wine machine, from a pack folder of its own: the run
// mode it chooses from its command line and the upgrade marker, and the single instance.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/win/unique_resource.h"
#include "patch/installed_suite.h"
#include "patch/patch_app.h"
#include "tests/support/host_paths.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// A pack folder as the launcher leaves it: Patch.exe beside patch.ini.
class PackFolder {
public:
    explicit PackFolder(const std::string& descriptor)
    {
        ok_ = CopyFileA(WindowsPathOfHostFile(PATCH_EXE).c_str(), (folder_ / "Patch.exe").c_str(), FALSE) &&
              WriteFileBytes(folder_ / "patch.ini", descriptor);
    }
    bool ok() const { return ok_; }
    std::string patchExe() const { return folder_ / "Patch.exe"; }

private:
    TempFolder folder_;
    bool ok_ = false;
};

constexpr char kResourcePack[] =
    "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\n";

// Runs Patch with `arguments` after its quoted path and answers its exit code (-1 when it could
// not be started or did not end within a minute).
int RunPatch(const PackFolder& pack, const std::string& arguments)
{
    std::string commandLine = "\"" + pack.patchExe() + "\"" + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return -1;
    }
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle threadHandle(process.hThread);
    if (WaitForSingleObject(processHandle.get(), 60000) != WAIT_OBJECT_0) {
        TerminateProcess(processHandle.get(), 1);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(processHandle.get(), &code);
    return static_cast<int>(code);
}

int Code(StartupEnd end)
{
    return static_cast<int>(end);
}

TEST(PatchStartup, ChoosesTheRunModeFromTheArgumentText)
{
    SuiteFixture suite;
    PackFolder pack(kResourcePack);
    ASSERT_TRUE(pack.ok());
    struct Case {
        const char* arguments;
        bool upgradeMarker;
        StartupEnd end;
    } cases[] = {
        {"", false, StartupEnd::ConfirmPending},
        {" -auto", false, StartupEnd::UnattendedPending},
        {" -clean -auto", false, StartupEnd::CleanPending},  // clean wins over auto
        {" autoclean", false, StartupEnd::CleanPending},
        {" -Auto", false, StartupEnd::ConfirmPending},  // the search is case-sensitive
        {" -ss", false, StartupEnd::ConfirmPending},    // the launcher's other words mean nothing here
        {" -auto -tavo", false, StartupEnd::UnattendedPending},
        {"", true, StartupEnd::UnattendedPending},  // the suite's updater asks for an unattended run
        {" -Auto", true, StartupEnd::UnattendedPending},
        {" -clean", true, StartupEnd::CleanPending},
    };
    const std::string marker = suite.installDir() + kUpgradeMarker;
    for (const Case& c : cases) {
        if (c.upgradeMarker) {
            ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
        } else {
            DeleteFileA(marker.c_str());
        }
        EXPECT_EQ(RunPatch(pack, c.arguments), Code(c.end)) << "arguments '" << c.arguments << "' marker " << c.upgradeMarker;
    }
}

TEST(PatchStartup, ASecondPatchEndsAtOnceWhileTheFirstHoldsTheMutex)
{
    SuiteFixture suite;
    PackFolder pack(kResourcePack);
    ASSERT_TRUE(pack.ok());
    {
        UniqueHandle first(CreateMutexA(nullptr, FALSE, "PatchTVOffice"));
        ASSERT_TRUE(first.valid());
        DWORD started = GetTickCount();
        EXPECT_EQ(RunPatch(pack, " -auto"), Code(StartupEnd::SecondInstance));
        EXPECT_LT(GetTickCount() - started, 10000u);
        // Clean mode takes no mutex and is not held back.
        EXPECT_EQ(RunPatch(pack, " -clean"), Code(StartupEnd::CleanPending));
    }
    EXPECT_EQ(RunPatch(pack, " -auto"), Code(StartupEnd::UnattendedPending));
}

}  // namespace
