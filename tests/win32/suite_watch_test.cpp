// The running-suite questions against real processes of the Wine machine: programs copied under
// the suite's names, one of them showing a window.
#include <gtest/gtest.h>

#include <windows.h>

#include "launcher/suite_watch.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/named_process.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

std::string ChildProgram()
{
    return WindowsPathOfHostFile(CHILD_PROGRAM_EXE);
}

TEST(SuiteWatch, IsProcessRunningRemembersTheProcessItFound)
{
    TempFolder folder;
    ASSERT_TRUE(CopyFileA(ChildProgram().c_str(), (folder / "tavo_writer.exe").c_str(), FALSE));
    ChildProcess writer("\"" + folder / "tavo_writer.exe" + "\" wait 120000");
    ASSERT_TRUE(writer.started());
    SuiteWatch watch;
    EXPECT_TRUE(watch.IsProcessRunning("Tavo_Writer.exe"));  // both in upper case
    EXPECT_EQ(watch.lastMatchPid, writer.id());
    EXPECT_TRUE(watch.IsProcessRunning("writer"));
    EXPECT_FALSE(watch.IsProcessRunning("Tavo_Calc.exe"));
    // A question that finds nothing keeps the last answer.
    EXPECT_EQ(watch.lastMatchPid, writer.id());
    EXPECT_TRUE(watch.AnySuiteProcess());
    writer.End();
    EXPECT_FALSE(watch.AnySuiteProcess());
}

TEST(SuiteWatch, IfTVORunningExLooksAtTheFirstRunningProgramsWindow)
{
    TempFolder folder;
    ASSERT_TRUE(CopyFileA(WindowsPathOfHostFile(BOX_CHILD_EXE).c_str(), (folder / "Tavo_Calc.exe").c_str(), FALSE));
    SuiteWatch watch;
    EXPECT_FALSE(watch.IfTVORunningEx());
    EXPECT_EQ(watch.lastMatchPid, 0u);

    ChildProcess calc("\"" + folder / "Tavo_Calc.exe" + "\" 0 \"Tavo Calc\" \"a sheet\"");
    ASSERT_TRUE(calc.started());
    DWORD start = GetTickCount();
    while (!watch.IfTVORunningEx() && GetTickCount() - start < 10000) Sleep(50);
    EXPECT_TRUE(watch.windowFound);
    EXPECT_EQ(watch.lastMatchPid, calc.id());

    // A program earlier in the list that runs without a window hides the later one's window.
    NamedProcess writer(folder, "Tavo_Writer.exe", ChildProgram());
    ASSERT_TRUE(writer.running());
    EXPECT_FALSE(watch.IfTVORunningEx());
    EXPECT_FALSE(watch.windowFound);
    EXPECT_NE(watch.lastMatchPid, calc.id());
}

TEST(KillProcess, EndsTheFirstProcessWhoseNameHoldsTheTextInItsCase)
{
    TempFolder folder;
    NamedProcess quick(folder, "Tavo_Quick.exe", ChildProgram());
    ASSERT_TRUE(quick.running());
    EXPECT_FALSE(KillProcess("TAVO_QUICK.EXE"));  // exact case
    EXPECT_TRUE(quick.running());
    EXPECT_TRUE(KillProcess("Tavo_Quick.exe"));
    Sleep(200);
    EXPECT_FALSE(quick.running());
    EXPECT_FALSE(KillProcess("Tavo_Quick.exe"));
}

TEST(FindJreUser, FindsAProcessRunningFromTheSuitesRuntime)
{
    SuiteFixture suite;
    EXPECT_EQ(FindJreUser(suite.installDir()), -1);
    const std::string program = suite.installDir() + "\\Jre\\bin\\jre_user.exe";
    ASSERT_TRUE(CopyFileA(ChildProgram().c_str(), program.c_str(), FALSE));
    {
        ChildProcess user("\"" + program + "\" wait 120000");
        ASSERT_TRUE(user.started());
        Sleep(300);
        EXPECT_EQ(FindJreUser(suite.installDir()), static_cast<long>(user.id()));
        // Compared in upper case: the folder's letter case does not matter.
        std::string lower = suite.installDir();
        CharLowerBuffA(&lower[0], static_cast<DWORD>(lower.size()));
        EXPECT_EQ(FindJreUser(lower), static_cast<long>(user.id()));
    }
    Sleep(300);
    EXPECT_EQ(FindJreUser(suite.installDir()), -1);
    DeleteFileA(program.c_str());
}

}  // namespace
