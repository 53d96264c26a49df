// Broken and hostile packs run through the real Patch.exe on a fresh installation of the suite,
// in confirmation mode (the robot presses OK) and unattended: no success for a pack that installs
// nothing, no write outside the suite and the machine's folders, no box that waits for ever, no
// run without end. Each case gives the descriptor and what must come of it: the message, the exit
// code and the files.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "common/suite/installed_suite.h"
#include "common/win/unique_resource.h"
#include "patch/exit_codes.h"
#include "tests/support/child_process.h"
#include "tests/support/patch_pack.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

constexpr char kVersion[] = "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\n";

// The two ways a pack runs: confirmed by the user, and unattended.
constexpr const char* kModes[] = {"", " -auto"};

std::map<std::string, std::string> SuiteFiles(const std::string& installDir)
{
    std::map<std::string, std::string> files = FilesBelow(installDir);
    // The diary grows on every run, and the rollback record with every run that adds files; what
    // they say is checked on its own.
    files.erase("patchlog.txt");
    files.erase("System\\unpatch.ini");
    return files;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The texts of the message boxes of a run (the dialogs left out), in order.
std::vector<std::string> MessagesSince(const UserRobot& robot, size_t before)
{
    std::vector<std::string> texts;
    const std::vector<SeenBox> seen = robot.Seen();
    for (size_t i = before; i < seen.size(); ++i) {
        const bool dialog = seen[i].text == ShippedText(304) || seen[i].text == ShippedText(314);
        if (!dialog) texts.push_back(seen[i].text);
    }
    return texts;
}

class HostilePacks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(ShippedText(301).empty()) << "the sample pack's language file is missing"; }

    // Runs `pack` in `mode` and answers its exit code; the boxes it showed are in robot_.
    int Run(const PatchPack& pack, const char* mode)
    {
        before_ = robot_.Seen().size();
        return RunPatch(pack, mode, robot_, 120000);
    }
    std::vector<std::string> Messages() const { return MessagesSince(robot_, before_); }

    UserRobot robot_{RobotOptions()};
    size_t before_ = 0;
};

TEST_F(HostilePacks, APackThatGivesNothingToDoStopsWith208BeforeAnyChange)
{
    struct Case {
        const char* what;
        std::string descriptor;  // "" with `missing`: no patch.ini at all
        bool missing;
    } cases[] = {
        {"no descriptor", "", true},
        {"an empty descriptor", "", false},
        {"a binary descriptor", std::string("\x00\x01\xff\xfe[\x00]=\x00\r\n\x89PNG\x1a", 12), false},
        {"a broken [resource] header", std::string(kVersion) + "[resource\r\nresource_num=1\r\nresource1=a.txt\r\npath1=TARGETDIR\r\n", false},
        {"resource_num 0", std::string(kVersion) + "[resource]\r\nresource_num=0\r\nresource1=a.txt\r\npath1=TARGETDIR\r\n", false},
        {"resource_num -1", std::string(kVersion) + "[resource]\r\nresource_num=-1\r\nresource1=a.txt\r\npath1=TARGETDIR\r\n", false},
        {"resource_num not a number", std::string(kVersion) + "[resource]\r\nresource_num=one\r\nresource1=a.txt\r\npath1=TARGETDIR\r\n", false},
        {"only entries that are skipped", std::string(kVersion) + "[resource]\r\nresource_num=2\r\nresource1=..\\..\\outside\r\npath1=TARGETDIR\r\nresource2=a.txt\r\npath2=NOSUCH\r\n", false},
    };
    for (const Case& c : cases) {
        for (const char* mode : kModes) {
            SuiteFixture suite;
            const auto before = SuiteFiles(suite.installDir());
            PatchPack pack(c.descriptor);
            ASSERT_TRUE(pack.ok());
            ASSERT_TRUE(pack.AddResource("a.txt", "a"));
            if (c.missing) {
                ASSERT_TRUE(DeleteFileA((pack.folder() + "\\patch.ini").c_str()));
            }
            EXPECT_EQ(Run(pack, mode), static_cast<int>(StartupEnd::DescriptorWithoutWork)) << c.what << mode;
            // The message alone: neither dialog comes up for a pack that would change nothing.
            EXPECT_EQ(robot_.Seen().size(), before_ + 1) << c.what << mode;
            EXPECT_EQ(Messages(), std::vector<std::string>{ShippedText(208)}) << c.what << mode;
            EXPECT_EQ(SuiteFiles(suite.installDir()), before) << c.what << mode;
            const std::string log = ReadFileBytes(suite.installDir() + kPatchLog);
            EXPECT_NE(log.find("gives the run nothing to do."), std::string::npos) << c.what << mode;
            EXPECT_EQ(log.find("From version"), std::string::npos) << c.what << mode;
        }
    }
}

TEST_F(HostilePacks, ASourceThatIsNotThereTakesTheMissingSourcePath)
{
    struct Case {
        const char* what;
        std::string resource;
    } cases[] = {
        {"a lone GBK lead byte at the end", "Help\xb5"},
        {"a lone lead byte after a folder", "sub\\\xb5"},
        {"a megabyte of name", std::string(1 << 20, 'x')},
        {"a wildcard", "*.txt"},
    };
    for (const Case& c : cases) {
        for (const char* mode : kModes) {
            SuiteFixture suite;
            const auto before = SuiteFiles(suite.installDir());
            PatchPack pack(std::string(kVersion) + "[resource]\r\nresource_num=1\r\nresource1=" + c.resource +
                           "\r\npath1=TARGETDIR\\Help\r\n");
            ASSERT_TRUE(pack.ok());
            ASSERT_TRUE(pack.AddResource("Help\\a.txt", "a"));
            ASSERT_TRUE(pack.AddResource("sub\\a.txt", "a"));
            EXPECT_EQ(Run(pack, mode), 205) << c.what << mode;
            EXPECT_EQ(Messages(), std::vector<std::string>{ShippedText(205)}) << c.what << mode;
            EXPECT_EQ(SuiteFiles(suite.installDir()), before) << c.what << mode;
            const std::string log = ReadFileBytes(suite.installDir() + kPatchLog);
            EXPECT_EQ(log.find("successfully"), std::string::npos) << c.what << mode;
            EXPECT_NE(log.find(" not found.\r\n"), std::string::npos) << c.what << mode;
        }
    }
}

TEST_F(HostilePacks, ATargetThatIsNotThereYetNeedsNoAnswer)
{
    for (const char* mode : kModes) {
        SuiteFixture suite;
        PatchPack pack(std::string(kVersion) +
                       "[resource]\r\nresource_num=2\r\nresource1=a.txt\r\npath1=TARGETDIR\\new folder\r\n"
                       "resource2=b.txt\r\npath2=TARGETDIR\r\n");
        ASSERT_TRUE(pack.ok());
        ASSERT_TRUE(pack.AddResource("a.txt", "a"));
        ASSERT_TRUE(pack.AddResource("b.txt", "b"));
        // Unattended, a box nobody answers would hold the run: the robot answers none here.
        if (mode[0] != '\0') robot_.Plan({{"", RobotStep::kNoPress, 0}});
        EXPECT_EQ(Run(pack, mode), 0) << mode;
        robot_.Plan({});
        const std::vector<std::string> expected =
            mode[0] == '\0' ? std::vector<std::string>{ShippedText(401)} : std::vector<std::string>{};
        EXPECT_EQ(Messages(), expected) << mode;
        EXPECT_EQ(ReadFileBytes(suite.installDir() + "\\new folder\\a.txt"), "a") << mode;
        EXPECT_EQ(ReadFileBytes(suite.installDir() + "\\b.txt"), "b") << mode;
    }
}

TEST_F(HostilePacks, AnEntryThatLeavesThePackOrTheMachinesFoldersIsSkipped)
{
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    struct Case {
        const char* what;
        std::string resource;
        std::string path;
        std::string mustNotExist;  // where a followed entry would have put its file ("" : nothing to look at)
    } cases[] = {
        {"an unknown placeholder", "probe.txt", "NOSUCH", std::string(current) + "\\NOSUCH"},
        {"an environment variable", "probe.txt", "%TEMP%", std::string(current) + "\\%TEMP%"},
        {"a relative path", "probe.txt", "sub\\folder", std::string(current) + "\\sub\\folder"},
        {"a parent step in the target", "probe.txt", "TARGETDIR\\..\\..\\windows", std::string(windows) + "\\probe.txt"},
        {"a parent step Windows reads as one", "probe.txt", "TARGETDIR\\.. \\x", ""},
        {"a slash parent step", "probe.txt", "TARGETDIR/../elsewhere", ""},
        {"a device path", "probe.txt", "\\\\.\\C:\\probe", ""},
        {"a parent step in the resource", "..\\..\\outside.txt", "TARGETDIR", ""},
        {"an absolute resource", "C:\\windows\\win.ini", "TARGETDIR", ""},
        {"a rooted resource", "\\windows\\win.ini", "TARGETDIR", ""},
    };
    for (const Case& c : cases) {
        for (const char* mode : kModes) {
            SuiteFixture suite;
            // A second, sound entry keeps the pack worth running: only the bad one is passed over.
            PatchPack pack(std::string(kVersion) + "[resource]\r\nresource_num=2\r\nresource1=" + c.resource +
                           "\r\npath1=" + c.path + "\r\nresource2=good.txt\r\npath2=TARGETDIR\r\n");
            ASSERT_TRUE(pack.ok());
            ASSERT_TRUE(pack.AddResource("probe.txt", "probe"));
            ASSERT_TRUE(pack.AddResource("good.txt", "good"));
            // What a followed "..\..\outside.txt" would pull in from beside the pack.
            const std::string outside = pack.folder().substr(0, pack.folder().find_last_of('\\')) + "\\outside.txt";
            ASSERT_TRUE(WriteFileBytes(outside, "outside"));
            // Whatever an earlier, faulty build may have left there.
            if (!c.mustNotExist.empty()) RemoveTree(c.mustNotExist);
            const auto before = SuiteFiles(suite.installDir());

            EXPECT_EQ(Run(pack, mode), 0) << c.what << mode;
            auto expected = before;
            expected["good.txt"] = "good";
            EXPECT_EQ(SuiteFiles(suite.installDir()), expected) << c.what << mode;
            if (!c.mustNotExist.empty()) {
                EXPECT_FALSE(Exists(c.mustNotExist)) << c.what << mode;
            }
            const std::string log = ReadFileBytes(suite.installDir() + kPatchLog);
            EXPECT_NE(log.find("!parse resource section \"resource1->path1\": "), std::string::npos) << c.what << mode;
            EXPECT_NE(log.find(", skipped.\r\n"), std::string::npos) << c.what << mode;
            DeleteFileA(outside.c_str());
        }
    }
}

TEST_F(HostilePacks, ACountLargerThanItsEntriesReadsOnlyTheEntries)
{
    struct Case {
        const char* what;
        std::string sections;
    } cases[] = {
        {"resource_num past 32 bits", "[resource]\r\nresource_num=4294967297\r\nresource1=a.txt\r\npath1=TARGETDIR\r\n"},
        {"resource_num 99999", "[resource]\r\nresource_num=99999\r\nresource1=a.txt\r\npath1=TARGETDIR\r\n"},
        {"delfile_num without entries",
         "[resource]\r\nresource_num=1\r\nresource1=a.txt\r\npath1=TARGETDIR\r\n[delfile]\r\ndelfile_num=4294967297\r\n"},
    };
    for (const Case& c : cases) {
        for (const char* mode : kModes) {
            SuiteFixture suite;
            PatchPack pack(std::string(kVersion) + c.sections);
            ASSERT_TRUE(pack.ok());
            ASSERT_TRUE(pack.AddResource("a.txt", "a"));
            const DWORD start = GetTickCount();
            EXPECT_EQ(Run(pack, mode), 0) << c.what << mode;
            EXPECT_LT(GetTickCount() - start, 20000u) << c.what << mode;
            EXPECT_EQ(ReadFileBytes(suite.installDir() + "\\a.txt"), "a") << c.what << mode;
            const std::string log = ReadFileBytes(suite.installDir() + kPatchLog);
            EXPECT_LT(log.size(), 4096u) << c.what << mode;
            if (c.sections.find("resource_num=1\r\n") == std::string::npos) {
                EXPECT_NE(log.find(" is larger than the entries of [resource]: 1 read.\r\n"), std::string::npos)
                    << c.what << mode;
            }
        }
    }
}

TEST_F(HostilePacks, TheRegisteredInstallFolderMustBeThere)
{
    struct Case {
        const char* what;
        std::string installDir;  // as registered; "SUITE" stands for the fixture's folder
        int exit;
    } cases[] = {
        {"a trailing backslash", "SUITE\\", 0},
        {"two trailing separators", "SUITE\\/", 0},
        {"a folder that is not there", "SUITE\\gone", static_cast<int>(StartupEnd::SuiteNotInstalled)},
        {"a relative folder", "Program Files\\Suite", static_cast<int>(StartupEnd::SuiteNotInstalled)},
        {"a parent step", "SUITE\\..\\Suite", static_cast<int>(StartupEnd::SuiteNotInstalled)},
    };
    for (const Case& c : cases) {
        for (const char* mode : kModes) {
            SuiteFixture suite;
            std::string registered = c.installDir;
            if (registered.compare(0, 5, "SUITE") == 0) registered = suite.installDir() + registered.substr(5);
            ASSERT_TRUE(SetRegistryText(HKEY_CLASSES_ROOT, kProductKey, kInstallDirValue, registered));
            const auto before = SuiteFiles(suite.installDir());
            PatchPack pack(std::string(kVersion) + "[resource]\r\nresource_num=1\r\nresource1=Help\r\npath1=TARGETDIR\r\n");
            ASSERT_TRUE(pack.ok());
            ASSERT_TRUE(pack.AddResource("Help\\a.txt", "a"));

            EXPECT_EQ(Run(pack, mode), c.exit) << c.what << mode;
            const std::string log = ReadFileBytes(suite.installDir() + kPatchLog);
            if (c.exit == 0) {
                EXPECT_EQ(ReadFileBytes(suite.installDir() + "\\a.txt"), "a") << c.what << mode;
                EXPECT_EQ(log.find("Create Directory"), std::string::npos) << c.what << mode;
            } else {
                EXPECT_EQ(Messages(), std::vector<std::string>{ShippedText(202)}) << c.what << mode;
                EXPECT_EQ(SuiteFiles(suite.installDir()), before) << c.what << mode;
                EXPECT_FALSE(Exists(suite.installDir() + "\\gone")) << c.what << mode;
            }
        }
    }
}

TEST(KilledRuns, EveryFileStaysWhollyOldOrWhollyNewAndTheNextRunSweepsTheLeftovers)
{
    constexpr int kFiles = 24;
    constexpr size_t kSize = 2 << 20;
    SuiteFixture suite;
    PatchPack pack(std::string(kVersion) + "[resource]\r\nresource_num=1\r\nresource1=Help\r\npath1=TARGETDIR\\Help\r\n");
    ASSERT_TRUE(pack.ok());
    ASSERT_TRUE(CreateFolders(suite.installDir() + "\\Help"));
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "part" + std::to_string(i) + ".bin";
        ASSERT_TRUE(pack.AddResource("Help\\" + name, PatternBytes(kSize, 2 * i + 1)));
        ASSERT_TRUE(WriteFileBytes(suite.installDir() + "\\Help\\" + name, PatternBytes(kSize, 2 * i)));
    }
    UserRobot robot{RobotOptions()};
    int killedMidway = 0;
    for (DWORD delay : {150u, 400u, 700u, 1000u, 1400u}) {
        ChildProcess patch("\"" + pack.patchExe() + "\" -auto", true);
        ASSERT_TRUE(patch.started());
        robot.WatchProcess(patch.id());
        patch.Resume();
        Sleep(delay);
        const bool wasRunning = patch.running();
        patch.End();
        std::map<std::string, std::string> files = FilesBelow(suite.installDir() + "\\Help");
        int replaced = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string& bytes = files["part" + std::to_string(i) + ".bin"];
            const bool old = bytes == PatternBytes(kSize, 2 * i);
            const bool fresh = bytes == PatternBytes(kSize, 2 * i + 1);
            EXPECT_TRUE(old || fresh) << "part" << i << " after " << delay << " ms";
            replaced += fresh ? 1 : 0;
        }
        if (wasRunning && replaced < kFiles) ++killedMidway;
    }
    EXPECT_GT(killedMidway, 0) << "no kill came in the middle of the copies";

    // A run to its end puts every new file in place and takes away what the killed ones left.
    ChildProcess patch("\"" + pack.patchExe() + "\" -auto", true);
    robot.WatchProcess(patch.id());
    patch.Resume();
    EXPECT_EQ(patch.Wait(120000), 0);
    std::map<std::string, std::string> files = FilesBelow(suite.installDir() + "\\Help");
    EXPECT_EQ(files.size(), static_cast<size_t>(kFiles));
    for (int i = 0; i < kFiles; ++i) EXPECT_EQ(files["part" + std::to_string(i) + ".bin"], PatternBytes(kSize, 2 * i + 1)) << i;
}

}  // namespace
