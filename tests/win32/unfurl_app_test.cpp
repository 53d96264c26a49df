// Real Unfurl.exe builds started as processes on the Wine machine, with the suite fixture
// installed, TEMP pointing at a folder of the test's (a blank and Chinese characters in its path)
// and the user robot answering: the start-up stops, the log, the working folder, the checks, the
// extraction stop and the hand-off as RUNDLL32 hands it to the cleanup library.
#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "common/suite/installed_suite.h"
#include "common/win/unique_resource.h"
#include "launcher/launch_rules.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/named_process.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"
#include "tests/win32/unfurl_run.h"

namespace {

// "警告", "注意" (the caption of the test's own texts) in GBK.
const std::string kWarning = "\xBE\xAF\xB8\xE6";
const std::string kNotice = "\xD7\xA2\xD2\xE2";
// The shipped sz101: "您的系统所安装的霁桐Office 版本与资源包版本不符，安装将终止。" (its start).
const std::string kShippedMismatchStart = "\xC4\xFA\xB5\xC4\xCF\xB5\xCD\xB3\xCB\xF9\xB0\xB2\xD7\xB0";
// The box of a pack that could not be unpacked (its start, "无法解压缩安装包").
const std::string kUnpackFailedStart = "\xCE\xDE\xB7\xA8\xBD\xE2\xD1\xB9\xCB\xF5\xB0\xB2\xD7\xB0\xB0\xFC";
// "磁盘空间不够，请清理一下磁盘。"
const std::string kDiskSpaceText =
    "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xB9\xBB\xA3\xAC\xC7\xEB\xC7\xE5\xC0\xED\xD2\xBB\xCF\xC2\xB4\xC5\xC5"
    "\xCC\xA1\xA3";
// The test texts' sz103 (its start, "请先关闭").
const std::string kOpenPromptStart = "\xC7\xEB\xCF\xC8\xB9\xD8\xB1\xD5";

std::string Exe(const char* hostPath)
{
    return WindowsPathOfHostFile(hostPath);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One launcher run's machine: the suite, a TEMP of its own and the robot.
class UnfurlRun : public ::testing::Test {
protected:
    explicit UnfurlRun(SuiteOptions options = SuiteOptions()) : suite_(options) {}

    int Run(const char* exe, const std::string& arguments = std::string())
    {
        return RunUnfurl(Exe(exe), arguments, robot_);
    }
    std::vector<std::string> Entries() const { return LastRunEntries(suite_.installDir()); }
    std::string WorkFolder() const { return EntryAfter(Entries(), "Patch random extracting path: "); }
    std::string HandOffRecord() const { return temp_ / "handoff.txt"; }
    std::vector<SeenBox> Seen() const { return robot_.Seen(); }

    SuiteFixture suite_;
    TempFolder temp_;
    ScopedVariable tempVariable_{"TEMP", temp_.path().c_str()};
    UserRobot robot_{[] {
        RobotOptions options;
        options.pictureFolder = WindowsPathOfHostFile(TEST_PICTURES_DIR);
        return options;
    }()};
};

TEST_F(UnfurlRun, UnpacksTheArchiveAndHandsOverThroughRundll32)
{
    ASSERT_EQ(Run(UNFURL_SHIPPED_EXE, "auto -wp"), 0);
    ASSERT_TRUE(WaitForFile(HandOffRecord(), 30000));

    const std::vector<std::string> entries = Entries();
    const std::string work = WorkFolder();
    ASSERT_FALSE(work.empty());
    const std::string exe = Exe(UNFURL_SHIPPED_EXE);
    const std::vector<std::string> expected = {
        "Before Self extracting, tests if there is enough disk space. ",
        "User temp path: " + temp_.path(),
        "Patch random extracting path: " + work,
    };
    ASSERT_GE(entries.size(), 8u);
    EXPECT_EQ(entries[0].substr(0, 11), "========== ");
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(entries[i + 1], expected[i]) << i;
    EXPECT_EQ(entries[4].substr(0, 12 + exe.size()), "Patch file: " + exe);
    EXPECT_EQ(entries[5].substr(0, 17), "Free disk space: ");
    EXPECT_EQ(entries[6], "Extract all resources successfully.");
    EXPECT_EQ(entries[7], "Call patch process.");
    EXPECT_EQ(entries.size(), 8u);

    // The folder is new, below TEMP, and holds the unpacked archive without the archive itself.
    EXPECT_EQ(work.substr(0, temp_.path().size() + 10), temp_.path() + "\\TavoPatch");
    EXPECT_TRUE(Exists(work + "\\Patch.exe"));
    EXPECT_TRUE(Exists(work + "\\patch.ini"));
    EXPECT_TRUE(Exists(work + "\\resource\\readme.txt"));
    EXPECT_TRUE(Exists(work + "\\DialogText.ini"));
    EXPECT_TRUE(Exists(work + "\\UnRAR.exe"));
    EXPECT_FALSE(Exists(work + "\\patch.rar"));

    // The extractor got its three arguments whole, although the folder's path has a blank.
    const std::string extractor = ReadFileBytes(work + "\\extractor.txt");
    EXPECT_NE(extractor.find("\nx\n" + work + "\\patch.rar\n" + work + "\n"), std::string::npos) << extractor;

    // RUNDLL32 loaded the library from TEMP and handed MagicDel the quoted Patch command.
    const std::string record = ReadFileBytes(HandOffRecord());
    const std::string patchCommand = "\"" + work + "\\Patch.exe\" -auto -wp";
    EXPECT_EQ(RecordValue(record, "command"), patchCommand);
    const std::string line = RecordValue(record, "line");
    const std::string tail = "\"" + temp_.path() + "\\Tidy.dll\",MagicDel " + patchCommand;
    ASSERT_GE(line.size(), tail.size()) << line;
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    EXPECT_EQ(RecordValue(record, "folder"), work);

    // The dialog was the one window, and the launcher said nothing else.
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].buttons.empty());
    EXPECT_FALSE(seen[0].picture.empty());
}

TEST_F(UnfurlRun, PassesTheModeOptionsAfterAuto)
{
    struct Case {
        const char* arguments;
        const char* options;
    } cases[] = {
        {"", ""},
        {"-pdf -ss", " -ss"},
        {"Auto", ""},
        {"-tavo auto", " -auto -tavo"},
    };
    for (const Case& c : cases) {
        DeleteFileA(HandOffRecord().c_str());
        ASSERT_EQ(Run(UNFURL_SHIPPED_EXE, c.arguments), 0) << c.arguments;
        ASSERT_TRUE(WaitForFile(HandOffRecord(), 30000)) << c.arguments;
        EXPECT_EQ(RecordValue(ReadFileBytes(HandOffRecord()), "command"),
                  "\"" + WorkFolder() + "\\Patch.exe\"" + c.options)
            << c.arguments;
    }
}

TEST_F(UnfurlRun, ASecondCopyEndsAtOnceAndSilently)
{
    UniqueHandle first(CreateMutexA(nullptr, FALSE, "Unfurl"));
    ASSERT_TRUE(first.valid());
    const DWORD start = GetTickCount();
    EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0);
    EXPECT_LT(GetTickCount() - start, 10000u);
    EXPECT_TRUE(Seen().empty());
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(FilesBelow(temp_.path()).empty());
}

TEST_F(UnfurlRun, EndsSilentlyWhilePatchRunsUnlessAskedForTheFiles)
{
    TempFolder programs;
    NamedProcess patch(programs, "MyPATCH.exe", Exe(CHILD_PROGRAM_EXE));
    ASSERT_TRUE(patch.running());
    EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0);
    EXPECT_TRUE(Seen().empty());
    EXPECT_TRUE(Entries().empty());

    // Maintenance mode does not ask.
    TempFolder here;
    EXPECT_EQ(RunUnfurl(Exe(UNFURL_SHIPPED_EXE), "-x", robot_, here.path()), 0);
    EXPECT_TRUE(Exists(here / "patch.rar"));
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_EQ(Seen()[0].text, "Extract resources finished!");
}

TEST_F(UnfurlRun, MaintenanceModeWritesTheFourPayloadFilesIntoTheCurrentFolder)
{
    TempFolder here;
    EXPECT_EQ(RunUnfurl(Exe(UNFURL_SHIPPED_EXE), "-x auto", robot_, here.path()), 0);
    const auto files = FilesBelow(here.path());
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files.at("patch.rar"), ReadFileBytes(Exe(ARCHIVE_WHOLE)));
    EXPECT_EQ(files.at("UnRAR.exe"), ReadFileBytes(Exe(EXTRACTOR_STANDIN_EXE)));
    EXPECT_EQ(files.at("TidyDll.dll"), ReadFileBytes(Exe(TIDY_STANDIN_DLL)));
    EXPECT_EQ(files.at("DialogText.ini").substr(0, 7), "[SCH]\r\n");
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "msg");
    EXPECT_EQ(seen[0].text, "Extract resources finished!");
    EXPECT_EQ(seen[0].icon, BoxIcon::None);
    // Nothing else: no log, no working folder.
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(FilesBelow(temp_.path()).empty());
}

TEST_F(UnfurlRun, WithoutAUsableTempItLogsAndEndsSilently)
{
    const std::string longTemp = "C:\\" + std::string(262, 'a');
    struct Case {
        const char* name;
        const char* temp;
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"260 bytes or more", longTemp.c_str()},
    };
    for (const Case& c : cases) {
        ScopedVariable temp("TEMP", c.temp);
        EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0) << c.name;
        const std::vector<std::string> entries = Entries();
        ASSERT_EQ(entries.size(), 3u) << c.name;
        EXPECT_EQ(entries[2], "Error:Can not get user temp path!") << c.name;
    }
    EXPECT_TRUE(Seen().empty());
}

TEST_F(UnfurlRun, MakesAMissingTempFolderButNotItsParents)
{
    const std::string missing = temp_ / "new";
    {
        ScopedVariable temp("TEMP", missing.c_str());
        EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0);
        EXPECT_TRUE(WaitForFile(missing + "\\handoff.txt", 30000));
    }
    const std::string deeper = temp_ / "a\\b";
    ScopedVariable temp("TEMP", deeper.c_str());
    EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0);
    const std::vector<std::string> entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "Error: user temp path does not exists, but create failed!");
    EXPECT_FALSE(Exists(deeper));
}

TEST_F(UnfurlRun, NeverUsesAWorkingFolderThatExistsAlready)
{
    // Every number the launcher can draw first in the next seconds is taken, each folder with a
    // planted Patch.exe.
    std::set<std::string> planted;
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    for (uint32_t seed = now - 2; seed < now + 30; ++seed) {
        const std::string folder = WorkFolderPath(temp_.path(), FolderNumberDraw(seed).Next());
        if (!planted.insert(folder).second) continue;
        ASSERT_TRUE(CreateFolders(folder));
        ASSERT_TRUE(WriteFileBytes(folder + "\\Patch.exe", "planted"));
    }
    ASSERT_EQ(Run(UNFURL_SHIPPED_EXE, "-auto"), 0);
    ASSERT_TRUE(WaitForFile(HandOffRecord(), 30000));
    const std::string work = WorkFolder();
    EXPECT_EQ(planted.count(work), 0u) << work;
    EXPECT_EQ(RecordValue(ReadFileBytes(HandOffRecord()), "command"), "\"" + work + "\\Patch.exe\" -auto");
    for (const std::string& folder : planted) {
        const auto files = FilesBelow(folder);
        ASSERT_EQ(files.size(), 1u) << folder;
        EXPECT_EQ(files.at("Patch.exe"), "planted") << folder;
    }
}

TEST_F(UnfurlRun, StopsOnAShortDriveWithTheDiskSpaceBox)
{
    if (GetDriveTypeA("D:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "the bench has no small drive";
    // The small drive holds 3 MB; what is left is less than three times the launcher's size.
    const std::string filler = "D:\\filler.bin";
    ASSERT_TRUE(CreateFolders("D:\\tmp"));
    ASSERT_TRUE(WriteFileBytes(filler, std::string(2 * 1024 * 1024, 'f')));
    const std::string marker = suite_.installDir() + kUpgradeMarker;
    CreateFolders(suite_.installDir() + "\\Upgrade");
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    {
        ScopedVariable temp("TEMP", "D:\\tmp");
        EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0);
    }
    DeleteFileA(filler.c_str());
    const std::vector<std::string> entries = Entries();
    const std::string work = WorkFolder();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "Not enough free disk space to extract patch files, failed!");
    EXPECT_EQ(EntryAfter(entries, "Free disk space: ").empty(), false);
    EXPECT_FALSE(Exists(marker));
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, kDiskSpaceText);
    EXPECT_EQ(seen[0].caption, kWarning);
    EXPECT_EQ(seen[0].icon, BoxIcon::Information);
    // The working folder stays, with nothing in it.
    EXPECT_TRUE(Exists(work));
    EXPECT_TRUE(FilesBelow(work).empty());
    RemoveTree("D:\\tmp");
}

TEST_F(UnfurlRun, AFailedPayloadWriteStopsTheRunBeforeTheHandOff)
{
    // A folder where the library is to be written: its file cannot be created.
    ASSERT_TRUE(CreateFolders(temp_ / "Tidy.dll"));
    const std::string marker = suite_.installDir() + kUpgradeMarker;
    CreateFolders(suite_.installDir() + "\\Upgrade");
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0);
    const std::vector<std::string> entries = Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].substr(0, 31), "Write resource 131 to " + temp_.path().substr(0, 9));
    EXPECT_EQ(entries.back(), "Extract resources failed!");
    EXPECT_FALSE(Exists(WorkFolder()));
    EXPECT_FALSE(Exists(marker));
    EXPECT_FALSE(WaitForFile(HandOffRecord(), 3000));
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 2u);  // the dialog, then the box
    EXPECT_EQ(seen[1].text.substr(0, kUnpackFailedStart.size()), kUnpackFailedStart);
    EXPECT_EQ(seen[1].caption, kWarning);
    EXPECT_EQ(seen[1].icon, BoxIcon::Warning);
}

TEST_F(UnfurlRun, AnExtractorThatFailsStopsTheRunBeforeTheHandOff)
{
    const std::string marker = suite_.installDir() + kUpgradeMarker;
    CreateFolders(suite_.installDir() + "\\Upgrade");
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    EXPECT_EQ(Run(UNFURL_BROKEN_EXE), 0);
    const std::vector<std::string> entries = Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2], "The extractor ended with exit code 3");
    EXPECT_EQ(entries.back(), "Extract resources failed!");
    // Nothing of the half-unpacked pack is left, and Patch was never started.
    EXPECT_FALSE(Exists(WorkFolder()));
    EXPECT_FALSE(Exists(temp_ / "Tidy.dll"));
    EXPECT_FALSE(Exists(marker));
    EXPECT_FALSE(WaitForFile(HandOffRecord(), 3000));
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text.substr(0, kUnpackFailedStart.size()), kUnpackFailedStart);
    EXPECT_EQ(seen[1].caption, kWarning);
}

TEST_F(UnfurlRun, DoesNotLoadLibrariesPlantedBesideIt)
{
    TempFolder download;
    const std::string launcher = download / "Unfurl.exe";
    ASSERT_TRUE(CopyFileA(Exe(UNFURL_SHIPPED_EXE).c_str(), launcher.c_str(), FALSE));
    const char* names[] = {"version.dll", "dwmapi.dll", "uxtheme.dll", "msimg32.dll", "comctl32.dll"};
    for (const char* name : names) {
        ASSERT_TRUE(CopyFileA(Exe(PLANTED_LIBRARY_DLL).c_str(), (download / name).c_str(), FALSE));
    }
    EXPECT_EQ(RunUnfurl(launcher, "", robot_), 0);
    EXPECT_TRUE(WaitForFile(HandOffRecord(), 30000));
    for (const char* name : names) EXPECT_FALSE(Exists(download / name + ".loaded")) << name;

    // The planted library does tell when it is loaded.
    ASSERT_TRUE(CopyFileA(Exe(PLANTED_LIBRARY_DLL).c_str(), (download / "probe.dll").c_str(), FALSE));
    {
        UniqueModule loaded(LoadLibraryA((download / "probe.dll").c_str()));
        ASSERT_TRUE(loaded.valid());
    }
    EXPECT_TRUE(Exists(download / "probe.dll.loaded"));
}

class UnfurlVersionChecks : public UnfurlRun {
protected:
    void Install(const char* version)
    {
        SuiteOptions options;
        options.version = version;
        InstallSuite(options);
    }
};

TEST_F(UnfurlVersionChecks, FollowTheVersionTheSuiteIsRegisteredWith)
{
    struct Case {
        const char* version;
        bool handedOff;
        const char* boxText;  // the start of the one box besides the dialog; null: none
        const std::string* caption;
    } cases[] = {
        // Shipped pack code 121 on a release holding 131: no running-suite check.
        {"6.1.0305.131ZH", true, nullptr, nullptr},
        {"6.1.0305.121ZH", false, kShippedMismatchStart.c_str(), &kWarning},
        // Old numbering: 00 chooses [SCH]; 03 chooses [JAP], which the file lacks.
        {"00.10.0305.131ZH", false, kShippedMismatchStart.c_str(), &kWarning},
        {"03.10.0305.131ZH", false, "", nullptr},
        // "3." names no section; release 1ZH gives no language code, so [ENG], which the file
        // lacks: no pack code, the dialog opens.
        {"3.0.0.1ZH", true, nullptr, nullptr},
        // [TCH] and [ENG] are missing: no texts, no pack code, the dialog opens.
        {"6.1.0305.131TW", true, nullptr, nullptr},
        {"6.1.0305.131zh", true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Install(c.version);
        DeleteFileA(HandOffRecord().c_str());
        const size_t before = Seen().size();
        EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0) << c.version;
        EXPECT_EQ(WaitForFile(HandOffRecord(), c.handedOff ? 30000 : 1000), c.handedOff) << c.version;
        const std::vector<SeenBox> seen = Seen();
        if (c.boxText == nullptr) {
            ASSERT_EQ(seen.size(), before + 1) << c.version;
            EXPECT_TRUE(seen.back().buttons.empty()) << c.version;  // the dialog
            continue;
        }
        ASSERT_EQ(seen.size(), before + 1) << c.version;
        const std::string start = c.boxText;
        EXPECT_EQ(seen.back().text.substr(0, start.size()), start) << c.version;
        EXPECT_EQ(seen.back().caption, c.caption != nullptr ? *c.caption : std::string()) << c.version;
        EXPECT_EQ(seen.back().icon, BoxIcon::Warning) << c.version;
        // These stops leave the working folder, with the texts in it.
        EXPECT_TRUE(Exists(WorkFolder() + "\\DialogText.ini")) << c.version;
    }
}

TEST_F(UnfurlVersionChecks, AnUnparsableVersionIsLoggedAndEndsSilently)
{
    for (const char* version : {"6.1", ""}) {
        Install(version);
        const size_t before = Seen().size();
        EXPECT_EQ(Run(UNFURL_SHIPPED_EXE), 0);
        const std::vector<std::string> entries = Entries();
        ASSERT_FALSE(entries.empty()) << version;
        EXPECT_EQ(entries.back(), "Init Version Number Error!") << version;
        EXPECT_EQ(Seen().size(), before) << version;
        EXPECT_TRUE(Exists(WorkFolder())) << version;
    }
}

// Runs `exe` (a Unix path) in a Wine started from the Unix side with LC_ALL=`locale`, which sets
// that process's ANSI code page, on the same machine; answers its exit status, -1 off Wine.
int RunInLocale(const std::string& exe, const std::string& locale)
{
    using UnixSpawn = LONG(CDECL*)(char* const argv[], int wait);
    const auto spawn = reinterpret_cast<UnixSpawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
    if (spawn == nullptr) return -1;
    std::string setting = "LC_ALL=" + locale;
    std::string env = "/usr/bin/env", wine = "wine", program = exe;
    char* const argv[] = {&env[0], &setting[0], &wine[0], &program[0], nullptr};
    return spawn(argv, 1);
}

// `text` of code page `from` as the robot, in code page 936, reads it off another process's box.
std::string AsReadInGbk(const std::string& text, unsigned from)
{
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    std::string gbk(wide.size() * 2, '\0');
    gbk.resize(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), &gbk[0],
                                   static_cast<int>(gbk.size()), nullptr, nullptr));
    return gbk;
}

TEST_F(UnfurlVersionChecks, AnUnregisteredSuiteIsToldInTheSystemsCodePage)
{
    RemoveSuite();
    // The Wine started from the Unix side is a process the robot has not been told of.
    RobotOptions options;
    options.anyProcess = true;
    options.pictureFolder = WindowsPathOfHostFile(TEST_PICTURES_DIR);
    UserRobot robot(options);
    struct Case {
        const char* locale;
        std::string text;
        std::string caption;
    } cases[] = {
        {"zh_CN.UTF-8", UnregisteredSuiteBox(936).text, kWarning},
        // The Big5 text, which the robot reads converted to its own code page.
        {"zh_TW.UTF-8", AsReadInGbk(UnregisteredSuiteBox(950).text, 950), "Warning"},
        {"en_US.UTF-8", UnregisteredSuiteBox(1252).text, "Warning"},
    };
    for (const Case& c : cases) {
        const size_t before = robot.Seen().size();
        EXPECT_EQ(RunInLocale(UNFURL_SHIPPED_EXE, c.locale), 0) << c.locale;
        const std::vector<SeenBox> seen = robot.Seen();
        ASSERT_EQ(seen.size(), before + 1) << c.locale;
        EXPECT_EQ(seen.back().text, c.text) << c.locale;
        EXPECT_EQ(seen.back().caption, c.caption) << c.locale;
        EXPECT_EQ(seen.back().icon, BoxIcon::Information) << c.locale;
    }
}

TEST_F(UnfurlRun, AsksUntilTheSuiteWindowIsClosedAndCancelRemovesTheFolder)
{
    TempFolder programs;
    ASSERT_TRUE(CopyFileA(Exe(BOX_CHILD_EXE).c_str(), (programs / "Tavo_Office.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(Exe(CHILD_PROGRAM_EXE).c_str(), (programs / "Tavo_Quick.exe").c_str(), FALSE));
    ChildProcess quick("\"" + programs / "Tavo_Quick.exe" + "\" wait 120000");
    ChildProcess office("\"" + programs / "Tavo_Office.exe" + "\" 0 \"Tavo Office\" \"a document\"");
    ASSERT_TRUE(office.started());
    Sleep(500);

    robot_.Plan({{kOpenPromptStart, IDRETRY, 0}, {kOpenPromptStart, IDCANCEL, 0}});
    EXPECT_EQ(Run(UNFURL_OPEN_EXE), 0);
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    for (const SeenBox& box : seen) {
        EXPECT_EQ(box.text.substr(0, kOpenPromptStart.size()), kOpenPromptStart);
        EXPECT_EQ(box.caption, kNotice);
        EXPECT_EQ(box.icon, BoxIcon::Warning);
        EXPECT_EQ(box.buttons.size(), 2u);
    }
    EXPECT_FALSE(quick.running());
    EXPECT_TRUE(office.running());
    EXPECT_FALSE(Exists(WorkFolder()));
    EXPECT_FALSE(Exists(HandOffRecord()));

    // Retry once the window is gone: the run goes on to the dialog.
    robot_.Plan({{kOpenPromptStart, IDRETRY, 1500}});
    ChildProcess unfurl("\"" + Exe(UNFURL_OPEN_EXE) + "\"", true);
    ASSERT_TRUE(unfurl.started());
    robot_.WatchProcess(unfurl.id());
    unfurl.Resume();
    const DWORD start = GetTickCount();
    while (Seen().size() < 3 && GetTickCount() - start < 20000) Sleep(20);
    ASSERT_EQ(Seen().size(), 3u);
    office.End();
    EXPECT_EQ(unfurl.Wait(60000), 0);
    EXPECT_TRUE(WaitForFile(HandOffRecord(), 30000));
    ASSERT_EQ(Seen().size(), 4u);
    EXPECT_TRUE(Seen()[3].buttons.empty());  // the dialog
}

TEST_F(UnfurlRun, EndsASuiteProgramWithoutAWindowWithoutAsking)
{
    TempFolder programs;
    NamedProcess office(programs, "Tavo_Office.exe", Exe(CHILD_PROGRAM_EXE));
    ASSERT_TRUE(office.running());
    EXPECT_EQ(Run(UNFURL_OPEN_EXE), 0);
    EXPECT_TRUE(WaitForFile(HandOffRecord(), 30000));
    EXPECT_FALSE(office.running());
    ASSERT_EQ(Seen().size(), 1u);
    EXPECT_TRUE(Seen()[0].buttons.empty());
}

TEST_F(UnfurlRun, StopsWhileAProcessUsesTheSuitesJavaRuntime)
{
    const std::string user = suite_.installDir() + "\\Jre\\bin\\jre_user.exe";
    ASSERT_TRUE(CopyFileA(Exe(CHILD_PROGRAM_EXE).c_str(), user.c_str(), FALSE));
    {
        ChildProcess jreUser("\"" + user + "\" wait 120000");
        ASSERT_TRUE(jreUser.started());
        Sleep(300);
        EXPECT_EQ(Run(UNFURL_OPEN_EXE), 0);
        const std::vector<SeenBox> seen = Seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, JreUserText(jreUser.id()));
        EXPECT_EQ(seen[0].caption, kNotice);
        EXPECT_EQ(seen[0].icon, BoxIcon::Information);
        EXPECT_FALSE(Exists(WorkFolder()));
        EXPECT_FALSE(Exists(HandOffRecord()));
    }
    DeleteFileA(user.c_str());
    // With no one using the runtime, the run goes on.
    EXPECT_EQ(Run(UNFURL_OPEN_EXE), 0);
    EXPECT_TRUE(WaitForFile(HandOffRecord(), 30000));
}

}  // namespace
