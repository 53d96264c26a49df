// Patch.exe started as a process on the Wine machine, from a pack folder of its own: the run
// mode it chooses from its command line and the upgrade marker (told by the dialog that
// appears), the single instance, and the start-up checks that end it with their message.
#include <gtest/gtest.h>

#include <windows.h>


#include "common/ini/ini_file.h"
#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "common/suite/installed_suite.h"
#include "patch/exit_codes.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/named_process.h"
#include "tests/support/patch_pack.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

// A resource pack with one file to install (every PackFolder carries resource\readme.txt).
constexpr char kResourcePack[] =
    "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\n"
    "[resource]\r\nresource_num=1\r\nresource1=readme.txt\r\npath1=TARGETDIR\r\n";
constexpr char kVersionUpgrade[] =
    "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=6.1.0400.140ZH\r\njava_version=1.5.0_04\r\n";

// A pack folder of the resource pack, with its one file.
class PackFolder : public PatchPack {
public:
    explicit PackFolder(const std::string& descriptor, bool withLanguage = true) : PatchPack(descriptor, withLanguage)
    {
        AddResource("readme.txt", "read me");
    }
};

int Code(StartupEnd end)
{
    return static_cast<int>(end);
}

// Which dialog a run showed: the confirmation dialog has OK and Cancel, the progress dialog no
// button; a run that showed no dialog shows nothing at all.
enum class Shown { Nothing, ConfirmDialog, ProgressDialog, Other };

Shown ShownSince(const UserRobot& robot, size_t before)
{
    const std::vector<SeenBox> seen = robot.Seen();
    if (seen.size() == before) return Shown::Nothing;
    if (seen.size() != before + 1) return Shown::Other;
    const SeenBox& box = seen.back();
    if (box.caption != ShippedText(301)) return Shown::Other;
    if (box.buttons.size() == 2 && box.text == ShippedText(304)) return Shown::ConfirmDialog;
    if (box.buttons.empty() && box.text == ShippedText(314)) return Shown::ProgressDialog;
    return Shown::Other;
}


class PatchStartup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(ShippedText(301).empty()) << "the sample pack's language file is missing"; }

    UserRobot robot_{RobotOptions()};
};

TEST_F(PatchStartup, ChoosesTheRunModeFromTheArgumentText)
{
    SuiteFixture suite;
    PackFolder pack(kResourcePack);
    ASSERT_TRUE(pack.ok());
    struct Case {
        const char* arguments;
        bool upgradeMarker;
        Shown shown;
    } cases[] = {
        {"", false, Shown::ConfirmDialog},
        {" -auto", false, Shown::ProgressDialog},
        {" -clean -auto", false, Shown::Nothing},  // clean wins over auto
        {" autoclean", false, Shown::Nothing},
        {" -Auto", false, Shown::ConfirmDialog},  // the search is case-sensitive
        {" -ss", false, Shown::ConfirmDialog},    // the launcher's other words mean nothing here
        {" -auto -tavo", false, Shown::ProgressDialog},
        {"", true, Shown::ProgressDialog},  // the suite's updater asks for an unattended run
        {" -Auto", true, Shown::ProgressDialog},
        {" -clean", true, Shown::Nothing},
    };
    const std::string marker = suite.installDir() + kUpgradeMarker;
    for (const Case& c : cases) {
        if (c.upgradeMarker) {
            // Clean mode prunes the folders left empty, the marker's own among them.
            ASSERT_TRUE(CreateFolders(suite.installDir() + "\\Upgrade"));
            ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
        } else {
            DeleteFileA(marker.c_str());
        }
        // The confirmation dialog is cancelled; the progress dialog ends when its run is done.
        robot_.Plan({{"", IDCANCEL, 0}});
        const size_t before = robot_.Seen().size();
        const int code = RunPatch(pack, c.arguments, robot_);
        const StartupEnd end = c.shown == Shown::ConfirmDialog ? StartupEnd::Cancelled
                               : c.shown == Shown::Nothing    ? StartupEnd::Cleaned
                                                              : StartupEnd::Applied;
        EXPECT_EQ(code, Code(end)) << "arguments '" << c.arguments << "' marker " << c.upgradeMarker;
        EXPECT_EQ(ShownSince(robot_, before), c.shown) << "arguments '" << c.arguments << "' marker " << c.upgradeMarker;
    }
}

TEST_F(PatchStartup, ASecondPatchEndsAtOnceWhileTheFirstHoldsTheMutex)
{
    SuiteFixture suite;
    PackFolder pack(kResourcePack);
    ASSERT_TRUE(pack.ok());
    robot_.Plan({{"", RobotStep::kNoPress, 0}});
    {
        UniqueHandle first(CreateMutexA(nullptr, FALSE, "PatchTVOffice"));
        ASSERT_TRUE(first.valid());
        DWORD started = GetTickCount();
        EXPECT_EQ(RunPatch(pack, " -auto", robot_), Code(StartupEnd::SecondInstance));
        EXPECT_LT(GetTickCount() - started, 10000u);
        // Clean mode takes no mutex and is not held back.
        EXPECT_EQ(RunPatch(pack, " -clean", robot_), Code(StartupEnd::Cleaned));
        EXPECT_TRUE(robot_.Seen().empty());
    }
    EXPECT_EQ(RunPatch(pack, " -auto", robot_), Code(StartupEnd::Applied));
    EXPECT_EQ(ShownSince(robot_, 0), Shown::ProgressDialog);
}

TEST_F(PatchStartup, WithoutALanguageFileItEndsSilentlyAndDropsTheUpgradeMarker)
{
    SuiteFixture suite;
    PackFolder pack(kResourcePack, false);
    ASSERT_TRUE(pack.ok());
    const std::string marker = suite.installDir() + kUpgradeMarker;
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));

    EXPECT_EQ(RunPatch(pack, "", robot_), Code(StartupEnd::NoLanguage));
    EXPECT_TRUE(robot_.Seen().empty());
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string log = ReadFileBytes(suite.installDir() + kPatchLog);
    EXPECT_NE(log.find("\\patchlang.zh_CN.ini does not find!\r\n"), std::string::npos) << log;
}

TEST_F(PatchStartup, ARunningSuiteStopsAnUpgradeButNotAResourcePack)
{
    SuiteFixture suite;
    TempFolder programs;
    NamedProcess writer(programs, "Tavo_Writer.exe", WindowsPathOfHostFile(CHILD_PROGRAM_EXE));
    ASSERT_TRUE(writer.running());

    // An upgrade stops with the warning, unattended or not.
    PackFolder upgrade(kVersionUpgrade);
    ASSERT_TRUE(upgrade.ok());
    for (const char* arguments : {"", " -auto"}) {
        robot_.Plan({{"", IDOK, 0}});
        const size_t before = robot_.Seen().size();
        EXPECT_EQ(RunPatch(upgrade, arguments, robot_), Code(StartupEnd::SuiteRunning)) << arguments;
        const std::vector<SeenBox> seen = robot_.Seen();
        ASSERT_EQ(seen.size(), before + 1) << arguments;
        EXPECT_EQ(seen.back().caption, ShippedText(301));
        EXPECT_EQ(seen.back().text, ShippedText(102));
        EXPECT_EQ(seen.back().icon, BoxIcon::Warning);
    }

    // A resource pack installs beside the running suite: its dialog comes up.
    PackFolder pack(kResourcePack);
    ASSERT_TRUE(pack.ok());
    robot_.Plan({{"", IDCANCEL, 0}});
    const size_t before = robot_.Seen().size();
    EXPECT_EQ(RunPatch(pack, "", robot_), Code(StartupEnd::Cancelled));
    EXPECT_EQ(ShownSince(robot_, before), Shown::ConfirmDialog);
}

TEST_F(PatchStartup, AnUnregisteredSuiteEndsWithTheErrorMessage)
{
    RemoveSuite();
    // Without an installed version the language is "ja"; the pack brings that language too.
    PackFolder pack(kResourcePack, false);
    ASSERT_TRUE(pack.ok());
    ASSERT_TRUE(pack.Add("patchlang.ja.ini", "[ja]\r\nsz202=" + ShippedText(202) + "\r\nsz301=" + ShippedText(301) + "\r\n"));
    robot_.Plan({{"", IDOK, 0}});

    EXPECT_EQ(RunPatch(pack, "", robot_), Code(StartupEnd::SuiteNotInstalled));
    const std::vector<SeenBox> seen = robot_.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, ShippedText(301));
    EXPECT_EQ(seen[0].text, ShippedText(202));
    EXPECT_EQ(seen[0].icon, BoxIcon::Error);
}

TEST_F(PatchStartup, TheVersionGateAndTheDiskCheckStopWithTheirMessages)
{
    const std::string resource = "[resource]\r\nresource_num=1\r\nresource1=readme.txt\r\npath1=TARGETDIR\r\n";
    struct Case {
        const char* what;
        std::string version;  // the [version] section's entries
        std::string more;     // further sections
        int code;             // the message and the exit code
        BoxIcon icon;
        bool markerRemoved;
    } cases[] = {
        {"no Java runtime asked for", "allowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\njava_version=0\r\n", "",
         216, BoxIcon::Error, false},
        {"the installed version again",
         "allowed_version=6.1.0305.131ZH\r\nnew_tvo_version=6.1.0305.131ZH\r\njava_version=1.5.0_04\r\n", "", 103,
         BoxIcon::Warning, true},
        {"not for this release",
         "allowed_version=6.1.0400.140ZH\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\nprogram_version=1.31\r\n", "",
         203, BoxIcon::Error, false},
        {"no room on the disk", "allowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\n",
         "[space]\r\nsystem_drive=999999999\r\n", 101, BoxIcon::Warning, false},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"", " -auto"}) {
            SuiteFixture suite;
            const std::string marker = suite.installDir() + kUpgradeMarker;
            ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
            PackFolder pack("[version]\r\n" + c.version + resource + c.more);
            ASSERT_TRUE(pack.ok());
            robot_.Plan({{"", IDOK, 0}});
            const size_t before = robot_.Seen().size();
            EXPECT_EQ(RunPatch(pack, mode, robot_), c.code) << c.what << mode;
            const std::vector<SeenBox> seen = robot_.Seen();
            ASSERT_EQ(seen.size(), before + 1) << c.what << mode;
            EXPECT_EQ(seen.back().text, ShippedText(c.code)) << c.what << mode;
            EXPECT_EQ(seen.back().icon, c.icon) << c.what << mode;
            EXPECT_EQ(GetFileAttributesA(marker.c_str()) == INVALID_FILE_ATTRIBUTES, c.markerRemoved) << c.what << mode;
            EXPECT_EQ(GetFileAttributesA((suite.installDir() + "\\readme.txt").c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

}  // namespace
