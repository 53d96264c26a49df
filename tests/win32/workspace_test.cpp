// The workspace on the real file system: TEMP as the launcher takes it, the working folder that
// is always new and private, the space test's log entries, and the removals.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <set>
#include <string>

#include "common/suite/installed_suite.h"
#include "launcher/launch_context.h"
#include "launcher/launch_rules.h"
#include "launcher/private_folder.h"
#include "launcher/workspace.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/win32/unfurl_run.h"

namespace {

// True for files and folders alike; a path whose attributes cannot be read counts as absent.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class Workspace : public ::testing::Test {
protected:
    Workspace() { context_.installDir = suite_.installDir(); }

    SuiteFixture suite_;
    TempFolder temp_;
    // Members are built in the order they are declared, so temp_ must stay above this line, which
    // reads its path.
    ScopedVariable tempVariable_{"TEMP", temp_.path().c_str()};
    LaunchContext context_;
};

TEST_F(Workspace, ReadsTempOnlyWhenItFitsTheAnsiCalls)
{
    // "C:\" adds three characters: 3 + 255 = 258, which with the ending null still fits MAX_PATH
    // (260), while 3 + 257 = 260 leaves no room for the null.
    const std::string fits = "C:\\" + std::string(255, 'a');   // 258 bytes
    const std::string tooLong = "C:\\" + std::string(257, 'a');  // 260 bytes
    struct Case {
        const char* name;
        const char* value;
        bool usable;
    } cases[] = {
        {"missing", nullptr, false}, {"empty", "", false}, {"258 bytes", fits.c_str(), true},
        {"260 bytes", tooLong.c_str(), false},
    };
    for (const Case& c : cases) {
        ScopedVariable temp("TEMP", c.value);
        // Filled beforehand so that the check below can tell a cleared value from an untouched
        // one: a refused TEMP must leave the string empty.
        std::string value = "stale";
        EXPECT_EQ(ReadTempVariable(value), c.usable) << c.name;
        EXPECT_EQ(value, c.usable ? c.value : "") << c.name;
    }
}

TEST_F(Workspace, MakesANewFolderAndDrawsAgainPastPlantedOnes)
{
    const uint32_t seed = 1365000000u;
    // The same seed gives the same numbers here as inside PrepareWorkspace, so the test knows in
    // advance which names will be tried, and in which order.
    FolderNumberDraw draw(seed);
    const std::string first = WorkFolderPath(temp_.path(), draw.Next());
    const std::string second = WorkFolderPath(temp_.path(), draw.Next());
    const std::string third = WorkFolderPath(temp_.path(), draw.Next());
    // The first name is a planted folder with a program in it, the second a plain file.
    ASSERT_TRUE(CreateFolders(first));
    ASSERT_TRUE(WriteFileBytes(first + "\\Patch.exe", "planted"));
    ASSERT_TRUE(WriteFileBytes(second, "a file"));

    ASSERT_TRUE(PrepareWorkspace(context_, seed));
    EXPECT_EQ(context_.tempFolder, temp_.path());
    // The first two names are taken, by a folder and by a file, so the third draw is the first
    // that can be created. An existing folder is never adopted, even though it could be written
    // to.
    EXPECT_EQ(context_.workFolder, third);
    EXPECT_EQ(context_.dialogTextPath, third + "\\DialogText.ini");
    EXPECT_EQ(context_.extractorPath, third + "\\UnRAR.exe");
    // The two paths above are only names so far: nothing is written into the new folder at this
    // stage.
    EXPECT_TRUE(FilesBelow(third).empty());
    EXPECT_EQ(ReadFileBytes(first + "\\Patch.exe"), "planted");
    EXPECT_EQ(ReadFileBytes(second), "a file");
    const std::string log = ReadFileBytes(suite_.installDir() + kPatchLog);
    EXPECT_EQ(log, "User temp path: " + temp_.path() + "\r\nPatch random extracting path: " + third + "\r\n");
}

TEST_F(Workspace, GivesUpWhenEveryNumberDrawnIsTaken)
{
    const uint32_t seed = 1365000123u;
    FolderNumberDraw draw(seed);
    // Takes all kWorkFolderDraws names that this seed leads to, so each try of PrepareWorkspace
    // meets an existing folder.
    for (int i = 0; i < kWorkFolderDraws; ++i) ASSERT_TRUE(CreateFolders(WorkFolderPath(temp_.path(), draw.Next())));
    EXPECT_FALSE(PrepareWorkspace(context_, seed));
    const std::string log = ReadFileBytes(suite_.installDir() + kPatchLog);
    // The temp path is logged before any number is drawn, so its entry stands even when the
    // workspace fails.
    EXPECT_EQ(log, "User temp path: " + temp_.path() + "\r\nError:Greate Patch Random Temp Path failed!\r\n");
}

TEST_F(Workspace, TheFolderIsOpenToTheUserSystemAndAdministratorsOnly)
{
    ASSERT_TRUE(PrepareWorkspace(context_, 7u));
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The error code is the return value itself, not GetLastError. `dacl` points into
    // `descriptor`, so only the descriptor is freed, and only after the loop has read the entries.
    ASSERT_EQ(GetNamedSecurityInfoA(context_.workFolder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    // A null access list would grant everyone full access, so it must not pass for an empty one.
    ASSERT_NE(dacl, nullptr);
    std::set<std::string> trustees;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        char* sid = nullptr;
        // SidStart is the first part of a SID lying inside the entry itself, so its address serves
        // as the SID. The text is allocated by the call and released with LocalFree once the set
        // has its copy.
        ASSERT_TRUE(ConvertSidToStringSidA(&ace->SidStart, &sid));
        trustees.insert(sid);
        LocalFree(sid);
    }
    LocalFree(descriptor);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char area[256] = {};
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, area, sizeof area, &size));
    CloseHandle(token);
    char* user = nullptr;
    // User.Sid points into `area`, which therefore has to stay in place until the text is made;
    // the token itself may already be closed.
    ASSERT_TRUE(ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(area)->User.Sid, &user));
    const std::string userSid = user;
    LocalFree(user);
    // Wine keeps a folder's access list as the Unix permissions allow (its owner and SYSTEM);
    // Windows keeps the three entries. Either way nobody else is let in.
    EXPECT_EQ(trustees.count(userSid), 1u);
    for (const std::string& trustee : trustees) {
        // S-1-5-18 is the SYSTEM account and S-1-5-32-544 the Administrators group, the same on
        // every Windows installation.
        EXPECT_TRUE(trustee == userSid || trustee == "S-1-5-18" || trustee == "S-1-5-32-544") << trustee;
    }
    // What the launcher asks for: protected from the parent's entries, the three trustees only.
    PSECURITY_DESCRIPTOR asked = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(PrivateFolderSecurity(userSid).c_str(),
                                                                     SDDL_REVISION_1, &asked, nullptr));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(asked, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the parent's entries would reach the folder";
    BOOL present = FALSE, defaulted = FALSE;
    PACL askedDacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(asked, &present, &askedDacl, &defaulted));
    ASSERT_TRUE(present);
    EXPECT_EQ(askedDacl->AceCount, 3u);
    LocalFree(asked);
    // The folder is still the user's to write in.
    EXPECT_TRUE(WriteFileBytes(context_.workFolder + "\\DialogText.ini", "[SCH]\r\n"));
}

TEST_F(Workspace, TheSpaceTestLogsTheExecutableTheNeedAndTheFreeSpace)
{
    ASSERT_TRUE(PrepareWorkspace(context_, 11u));
    const std::string program = temp_ / "Unfurl.exe";
    ASSERT_TRUE(WriteFileBytes(program, std::string(1000, 'u')));
    // PrepareWorkspace has already written to the log; removing it lets the checks below expect
    // the measurement at the very start.
    DeleteFileA((suite_.installDir() + kPatchLog).c_str());

    // The need is three times the size of the program file: 1000 bytes give 3000. The quotes and
    // the argument are not part of the path that is measured.
    EXPECT_EQ(SpaceNeeded(context_, "\"" + program + "\" -auto"), 3000u);
    EXPECT_TRUE(HasRoomFor(context_, 3000));
    // A need beyond any drive.
    EXPECT_FALSE(HasRoomFor(context_, ~0ull));
    const auto log = ReadFileBytes(suite_.installDir() + kPatchLog);
    const std::string measured = "Patch file: " + program + " , size: 1000 bytes , need free space 3000 bytes for "
                                                            "extracting patch file \r\n";
    EXPECT_EQ(log.substr(0, measured.size()), measured);
    // The figure depends on the drive the test runs on, so only the label is looked for.
    EXPECT_NE(log.find("\r\nFree disk space: "), std::string::npos);
    const std::string shortage = "\r\nNot enough free disk space to extract patch files, failed!\r\n";
    // Without this check a shorter log would make the unsigned subtraction below wrap round to a
    // huge position.
    ASSERT_GT(log.size(), shortage.size());
    EXPECT_EQ(log.substr(log.size() - shortage.size()), shortage);
}

TEST_F(Workspace, AnUnreadableExecutableMeansNoNeedAndDropsTheMarker)
{
    const std::string marker = suite_.installDir() + kUpgradeMarker;
    CreateFolders(suite_.installDir() + "\\Upgrade");
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    const std::string missing = temp_ / "gone.exe";
    EXPECT_EQ(SpaceNeeded(context_, missing + " -auto"), 0u);
    EXPECT_FALSE(Exists(marker));
    // Error 2 is ERROR_FILE_NOT_FOUND. The text has a newline of its own ahead of the usual \r\n,
    // and the comparison covers both.
    EXPECT_EQ(ReadFileBytes(suite_.installDir() + kPatchLog),
              "CreateFile " + missing + " failed with error 2\n\r\n");
}

TEST_F(Workspace, RemovesTheWorkingFolderItMade)
{
    ASSERT_TRUE(PrepareWorkspace(context_, 13u));
    ASSERT_TRUE(CreateFolders(context_.workFolder + "\\resource\\HelpFiles"));
    ASSERT_TRUE(WriteFileBytes(context_.workFolder + "\\resource\\HelpFiles\\a.cfs", "a"));
    ASSERT_TRUE(WriteFileBytes(context_.dialogTextPath, "[SCH]\r\n"));
    // Windows does not remove a folder that is a process's current one, so the removal works only
    // if RemoveWorkFolder first moves the process elsewhere.
    SetCurrentDirectoryA(context_.workFolder.c_str());
    RemoveWorkFolder(context_);
    EXPECT_FALSE(Exists(context_.workFolder));
    // Only the working folder goes; the TEMP folder above it stays.
    EXPECT_TRUE(Exists(temp_.path()));
}

}  // namespace
