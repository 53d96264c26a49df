// The running-suite test against real processes of the Wine machine, and the upgrade marker in a
// real installation of the suite.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/suite/installed_suite.h"
#include "common/win/processes.h"
#include "common/win/unique_resource.h"
#include "patch/run_context.h"
#include "patch/suite_processes.h"
#include "tests/support/host_paths.h"
#include "tests/support/named_process.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// "霁桐" in GBK: a Chinese executable name whose case must survive the comparison.
constexpr char kGbkName[] = "\xf6\xab\xcd\xa9";

TEST(IsSuiteRunning, FindsARunningSuiteProgramByAPartOfItsName)
{
    RunContext context;
    TempFolder folder;
    NamedProcess writer(folder, "TAVO_WRITER.EXE", WindowsPathOfHostFile(CHILD_PROGRAM_EXE));
    NamedProcess chinese(folder, std::string(kGbkName) + "Office.exe", WindowsPathOfHostFile(CHILD_PROGRAM_EXE));
    ASSERT_TRUE(writer.running());
    ASSERT_TRUE(chinese.running());

    struct Case {
        const char* name;
        bool running;
    } cases[] = {
        {"Tavo_Writer.exe", true},  // letter case is ignored
        {"tavo_writer.exe", true},
        {"AVO_WRIT", true},         // a part of the name is enough
        {"Tavo_Calc.exe", false},
        {"Tavo_Writer.exe.bak", false},
        {"\xf6\xab\xcd\xa9OFFICE.EXE", true},
        {"\xf6\xab\xcd\xa9" "Calc.exe", false},
    };
    for (const Case& c : cases) {
        context.resourcePackMode = 0;
        EXPECT_EQ(IsSuiteRunning(context, c.name), c.running) << c.name;
        EXPECT_EQ(IsProcessRunning(c.name), c.running) << c.name;
        // A resource pack installs while the suite runs; the plain process test still sees it.
        context.resourcePackMode = 1;
        EXPECT_FALSE(IsSuiteRunning(context, c.name)) << c.name;
        EXPECT_EQ(IsProcessRunning(c.name), c.running) << c.name;
    }

    context.resourcePackMode = 0;
    writer.End();
    EXPECT_FALSE(IsSuiteRunning(context, "Tavo_Writer.exe"));
    EXPECT_FALSE(IsProcessRunning("Tavo_Writer.exe"));
    EXPECT_TRUE(IsProcessRunning("office.exe"));
}

TEST(RemoveUpgradeMarker, AnswersWhetherTheMarkerWasThere)
{
    RunContext context;
    SuiteFixture suite;
    context.installDir = suite.installDir();
    const std::string marker = suite.installDir() + kUpgradeMarker;
    const std::string log = suite.installDir() + kPatchLog;

    EXPECT_FALSE(RemoveUpgradeMarker(context));
    EXPECT_EQ(ReadFileBytes(log), "");

    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    EXPECT_TRUE(RemoveUpgradeMarker(context));
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(RemoveUpgradeMarker(context));
    EXPECT_EQ(ReadFileBytes(log), "");
}

TEST(RemoveUpgradeMarker, AMarkerThatCannotBeDeletedIsLoggedAndStillCounts)
{
    RunContext context;
    SuiteFixture suite;
    context.installDir = suite.installDir();
    const std::string marker = suite.installDir() + kUpgradeMarker;
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    {
        UniqueHandle holder(CreateFileA(marker.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder.valid());
        EXPECT_TRUE(RemoveUpgradeMarker(context));
        EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(ReadFileBytes(suite.installDir() + kPatchLog), "Delete OnUpgrade.ini file failed after doing patch.\r\n");
    // Once the other program lets go, the marker goes without a word.
    EXPECT_TRUE(RemoveUpgradeMarker(context));
    EXPECT_EQ(ReadFileBytes(suite.installDir() + kPatchLog), "Delete OnUpgrade.ini file failed after doing patch.\r\n");
}

}  // namespace
