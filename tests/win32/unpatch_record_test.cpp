// The rollback record installDir\System\unpatch.ini on a real installation of the suite: the bytes
// it holds after runs that add files, what it does when it cannot be written (read-only, a full
// drive, a Patch.exe killed while it saves), and clean mode in this process and through the real
// Patch.exe.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/ini/ini_text.h"
#include "common/suite/installed_suite.h"
#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "patch/exit_codes.h"
#include "patch/run_context.h"
#include "patch/steps/patch_job.h"
#include "patch/unpatch_record.h"
#include "tests/support/child_process.h"
#include "tests/support/pack_stage.h"
#include "tests/support/patch_pack.h"
#include "tests/support/stand_in_dialog.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

constexpr char kInstalled[] = "6.1.0305.131ZH";
constexpr char kUpgrade[] = "6.1.0400.140ZH";

// "新文件" in GBK.
constexpr char kGbkFile[] = "\xd0\xc2\xce\xc4\xbc\xfe";

struct Resource {
    std::string resource;  // below the pack's resource folder
    std::string path;      // its target folder as written
};

// A pack bringing `newVersion` ("0": a resource pack) with the [resource] entries `resources`.
std::string Descriptor(const std::vector<Resource>& resources, const std::string& newVersion = "0")
{
    std::string text = "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=" + newVersion +
                       "\r\njava_version=1.5.0_04\r\n[resource]\r\nresource_num=" + std::to_string(resources.size()) +
                       "\r\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        text += "resource" + n + "=" + resources[i].resource + "\r\npath" + n + "=" + resources[i].path + "\r\n";
    }
    return text;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names in `folder` that match `pattern`.
std::vector<std::string> Matching(const std::string& folder, const char* pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\" + pattern).c_str(), &entry));
    if (!search) return names;
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileA(search.get(), &entry));
    return names;
}

LogTime FirstRunTime()
{
    return LogTime{2012, 4, 16, 14, 3, 27};
}

LogTime SecondRunTime()
{
    return LogTime{1999, 12, 31, 9, 5, 1};
}

// Stamps the record's comments by `clock` for as long as it lives.
class FixedClock {
public:
    explicit FixedClock(LogClock clock) : previous_(SetUnpatchClock(clock)) {}
    ~FixedClock() { SetUnpatchClock(previous_); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    LogClock previous_;
};

// The lines a run's block adds: an empty line, the comment, the entries from `first` on.
std::string Block(const std::string& stamp, const std::string& newVersion, int first,
                  const std::vector<std::string>& files)
{
    std::string block = "\r\n;  " + stamp + " new files added from version " + kInstalled + " to version " +
                        newVersion + ".\r\n";
    for (const std::string& file : files) block += "file" + std::to_string(first++) + "=" + file + "\r\n";
    return block;
}

class UnpatchRecordTest : public ::testing::Test {
protected:
    // A whole run through the driver, its pauses taken at once.
    static bool Apply(PackStage& stage)
    {
        StandInDialog dialog(kTestCaption);
        PatchJob job(stage.context());
        return job.Apply(dialog.get());
    }

    RecordedPauses pauses_;
    UserRobot robot_{OwnProcessBoxes()};
};

TEST_F(UnpatchRecordTest, TheStampIsTheTimeAndTheDateWithATwoDigitYear)
{
    struct Case {
        LogTime time;
        const char* stamp;
    } cases[] = {
        {{2012, 4, 16, 14, 3, 27}, "14:03:27 04/16/12"},
        {{1999, 12, 31, 23, 59, 59}, "23:59:59 12/31/99"},
        {{2000, 1, 1, 0, 0, 0}, "00:00:00 01/01/00"},
        {{2105, 10, 9, 8, 7, 6}, "08:07:06 10/09/05"},
    };
    for (const Case& c : cases) EXPECT_EQ(UnpatchStamp(c.time), c.stamp);
}

TEST_F(UnpatchRecordTest, TwoRunsLeaveTwoBlocksByteForByte)
{
    PackStage stage(Descriptor({{"a.txt", "TARGETDIR"}, {std::string("sub\\") + kGbkFile, "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("a.txt", "a"));
    ASSERT_TRUE(stage.AddResource(std::string("sub\\") + kGbkFile, "gbk"));
    const std::string record = stage.installDir() + kUnpatchRecord;
    const std::vector<std::string> firstFiles = {stage.installDir() + "\\a.txt",
                                                 stage.installDir() + "\\sub\\" + kGbkFile};
    {
        FixedClock clock(FirstRunTime);
        ASSERT_TRUE(Apply(stage));
    }
    const std::string firstBlock = Block("14:03:27 04/16/12", "0", 1, firstFiles);
    EXPECT_EQ(ReadFileBytes(record), "[files]\r\nfile_count=2\r\n" + firstBlock);

    // The second run upgrades the suite and adds one more file; a file of the first run that it
    // replaces is not listed again.
    ASSERT_TRUE(WriteFileBytes(stage.folder() + "\\patch.ini",
                               Descriptor({{"a.txt", "TARGETDIR"}, {"c.txt", "TARGETDIR\\new"}}, kUpgrade)));
    ASSERT_TRUE(stage.AddResource("c.txt", "c"));
    {
        FixedClock clock(SecondRunTime);
        ASSERT_TRUE(Apply(stage));
    }
    EXPECT_EQ(ReadFileBytes(record), "[files]\r\nfile_count=3\r\n" + firstBlock +
                                         Block("09:05:01 12/31/99", kUpgrade, 3,
                                               {stage.installDir() + "\\new\\c.txt"}));
    EXPECT_TRUE(Matching(stage.installDir() + "\\System", "*.tmp").empty());
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(UnpatchRecordTest, ARunThatOnlyReplacedFilesWritesNoRecord)
{
    PackStage stage(Descriptor({{"a.txt", "TARGETDIR"}, {"sub\\b.txt", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("a.txt", "new a"));
    ASSERT_TRUE(stage.AddResource("sub\\b.txt", "new b"));
    MakeTree(stage.installDir(), {"a.txt", "sub\\b.txt"});
    ASSERT_TRUE(Apply(stage));
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\sub\\b.txt"), "new b");
    EXPECT_FALSE(Exists(stage.installDir() + kUnpatchRecord));
}

TEST_F(UnpatchRecordTest, NumbersOnFromWhatTheRecordHolds)
{
    PackStage stage(Descriptor({{"n.txt", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("n.txt", "n"));
    const std::string record = stage.installDir() + kUnpatchRecord;
    const std::string added = stage.installDir() + "\\n.txt";
    const auto block = [&added](int number) { return Block("14:03:27 04/16/12", "0", number, {added}); };
    FixedClock clock(FirstRunTime);
    struct Case {
        const char* what;
        bool exists;
        std::string earlier;
        std::string expected;
    } cases[] = {
        {"no record yet", false, "", "[files]\r\nfile_count=1\r\n" + block(1)},
        {"an empty record", true, "", "[files]\r\nfile_count=1\r\n" + block(1)},
        {"a record with line feeds only", true, "[files]\nfile_count=1\n\n;  old\nfile1=C:\\a\n",
         "[files]\r\nfile_count=2\r\n\r\n;  old\r\nfile1=C:\\a\r\n" + block(2)},
        // A first run of an older writer killed between its entries and its count.
        {"a count line without a value", true, "[files]\nfile_count\n\n;  old\nfile1=C:\\a\nfile2=C:\\b",
         "[files]\r\nfile_count=3\r\n\r\n;  old\r\nfile1=C:\\a\r\nfile2=C:\\b\r\n" + block(3)},
        {"a count behind its entries", true, "[files]\r\nfile_count=1\r\nfile1=C:\\a\r\nfile2=C:\\b\r\nfile3=C:\\c\r\n",
         "[files]\r\nfile_count=4\r\nfile1=C:\\a\r\nfile2=C:\\b\r\nfile3=C:\\c\r\n" + block(4)},
        {"a count beyond its entries", true, "[files]\r\nfile_count=9\r\nfile1=C:\\a\r\nfile2=C:\\b\r\n",
         "[files]\r\nfile_count=3\r\nfile1=C:\\a\r\nfile2=C:\\b\r\n" + block(3)},
        {"another section after the files", true, "[files]\r\nfile_count=1\r\nfile1=C:\\a\r\n[other]\r\nx=1\r\n",
         "[files]\r\nfile_count=2\r\nfile1=C:\\a\r\n" + block(2) + "[other]\r\nx=1\r\n"},
        {"no files section", true, "[other]\r\nx=1\r\n", "[other]\r\nx=1\r\n[files]\r\nfile_count=1\r\n" + block(1)},
    };
    for (const Case& c : cases) {
        DeleteFileA(record.c_str());
        if (c.exists) {
            ASSERT_TRUE(WriteFileBytes(record, c.earlier)) << c.what;
        }
        // The file is new to every case.
        DeleteFileA(added.c_str());
        PatchJob job(stage.context());
        ASSERT_TRUE(job.ParseResourceSection()) << c.what;
        ASSERT_TRUE(job.InstallResources()) << c.what;
        ASSERT_EQ(job.newFiles(), std::vector<std::string>{added}) << c.what;
        EXPECT_TRUE(job.WriteUnpatchRecord()) << c.what;
        EXPECT_EQ(ReadFileBytes(record), c.expected) << c.what;
    }
    EXPECT_EQ(stage.Log().find("!!"), std::string::npos);
}

TEST_F(UnpatchRecordTest, AReadOnlyRecordRecordsNothingAndTheRunSucceeds)
{
    PackStage stage(Descriptor({{"n.txt", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("n.txt", "n"));
    const std::string record = stage.installDir() + kUnpatchRecord;
    const std::string earlier = "[files]\r\nfile_count=1\r\n\r\n;  old\r\nfile1=C:\\a\r\n";
    ASSERT_TRUE(WriteFileBytes(record, earlier));
    ASSERT_TRUE(SetFileAttributesA(record.c_str(), FILE_ATTRIBUTE_READONLY));

    StandInDialog dialog(kTestCaption);
    PatchJob job(stage.context());
    EXPECT_TRUE(job.Apply(dialog.get()));
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\n.txt"), "n");
    EXPECT_EQ(ReadFileBytes(record), earlier);
    // Asked once more, it answers that nothing was recorded.
    EXPECT_FALSE(job.WriteUnpatchRecord());
    EXPECT_EQ(ReadFileBytes(record), earlier);
    EXPECT_NE(stage.Log().find("\r\n!!Record new files in " + record + " failed!\r\n"), std::string::npos);
    EXPECT_TRUE(Matching(stage.installDir() + "\\System", "*.tmp").empty());
    EXPECT_TRUE(robot_.Seen().empty());
    SetFileAttributesA(record.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(UnpatchRecordTest, ARecordThatCannotBeReadIsNotReplaced)
{
    PackStage stage(Descriptor({{"n.txt", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("n.txt", "n"));
    const std::string record = stage.installDir() + kUnpatchRecord;
    const std::string earlier = "[files]\r\nfile_count=1\r\n\r\n;  old\r\nfile1=C:\\a\r\n";
    ASSERT_TRUE(WriteFileBytes(record, earlier));
    PatchJob job(stage.context());
    ASSERT_TRUE(job.ParseResourceSection());
    ASSERT_TRUE(job.InstallResources());
    {
        // Held open without sharing by another program: it lists files this run cannot see.
        UniqueHandle holder(CreateFileA(record.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder.valid());
        EXPECT_FALSE(job.WriteUnpatchRecord());
    }
    EXPECT_EQ(ReadFileBytes(record), earlier);
}

// A file or folder a test makes outside its own folders, removed with all it holds when the
// object goes.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(const std::string& path) : path_(path) {}
    ~RemovedAtEnd() { RemoveTree(path_); }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    std::string path_;
};

TEST_F(UnpatchRecordTest, AFullDriveKeepsTheOldRecordWhole)
{
    ULARGE_INTEGER free = {};
    if (!GetDiskFreeSpaceExA("D:\\", &free, nullptr, nullptr)) GTEST_SKIP() << "the bench has no small drive D:";
    TempFolder targets;
    PackStage stage(Descriptor({{"n.txt", targets.path()}}));
    ASSERT_TRUE(stage.AddResource("n.txt", "n"));
    const std::string suite = "D:\\Record Suite";
    RemovedAtEnd suiteFolder(suite);
    RemovedAtEnd fillerFile("D:\\record filler.bin");
    stage.context().installDir = suite;
    ASSERT_TRUE(CreateFolders(suite + "\\System"));
    const std::string record = suite + kUnpatchRecord;
    const std::string earlier = "[files]\r\nfile_count=1\r\n\r\n;  old\r\nfile1=C:\\a\r\n";
    ASSERT_TRUE(WriteFileBytes(record, earlier));

    PatchJob job(stage.context());
    ASSERT_TRUE(job.ParseResourceSection());
    ASSERT_TRUE(job.InstallResources());
    ASSERT_EQ(job.newFiles().size(), 1u);
    // Nothing is left on the drive for the new record.
    ASSERT_TRUE(GetDiskFreeSpaceExA("D:\\", &free, nullptr, nullptr));
    ASSERT_TRUE(WriteFileBytes("D:\\record filler.bin", std::string(static_cast<size_t>(free.QuadPart), 'f')));
    ASSERT_TRUE(GetDiskFreeSpaceExA("D:\\", &free, nullptr, nullptr));
    ASSERT_EQ(free.QuadPart, 0u);

    EXPECT_FALSE(job.WriteUnpatchRecord());
    EXPECT_EQ(ReadFileBytes(record), earlier);
    EXPECT_TRUE(Matching(suite + "\\System", "*.tmp").empty());
}

// Clean mode in this process, for a run context of the test's own on the fixture's installation.
class CleanModeTest : public ::testing::Test {
protected:
    std::string installDir() const { return suite_.installDir(); }
    std::string Path(const std::string& relative) const { return suite_.installDir() + "\\" + relative; }
    void Clean() const
    {
        RunContext context;
        context.installDir = suite_.installDir();
        RunCleanMode(context);
    }

    SuiteFixture suite_;
    UserRobot robot_{OwnProcessBoxes()};
};

// A temporary that a copy of a process that has ended left: process ids are multiples of four, so
// none of the ids its digits can begin with (f, ff ... fffffff1) is one that runs.
constexpr char kEndedTemporary[] = "~tvpfffffff11.tmp";

std::string RunningTemporary()
{
    char name[40];
    std::snprintf(name, sizeof name, "~tvp%lx0.tmp", GetCurrentProcessId());
    return name;
}

TEST_F(CleanModeTest, UndoesWhatTheRecordListsAndPrunesWhatIsLeftEmpty)
{
    struct Case {
        const char* what;
        std::vector<std::string> tree;     // below the install folder before clean mode
        std::string record;                // with "<>" for the install folder; empty: no record
        std::string locked;                // a file of the tree held open without sharing
        std::vector<std::string> gone;     // afterwards
        std::vector<std::string> kept;
    } cases[] = {
        {"the files of two runs",
         {"a\\1.txt", "a\\b\\2.txt", "3.txt", "a\\suite.txt", "Lib\\empty\\"},
         "[files]\r\nfile_count=3\r\n\r\n;  14:03:27 04/16/12 new files added from version 6.1.0305.131ZH to version "
         "0.\r\nfile1=<>\\a\\1.txt\r\nfile2=<>\\a\\b\\2.txt\r\n\r\n;  09:05:01 12/31/99 new files added from version "
         "6.1.0305.131ZH to version 6.1.0400.140ZH.\r\nfile3=<>\\3.txt\r\n",
         "",
         {"a\\1.txt", "a\\b", "3.txt", "Lib"},
         // The record's folder held only the record while the folders were pruned.
         {"a\\suite.txt", "System\\"}},
        {"a count larger than its entries",
         {"1.txt", "2.txt", "4.txt", "5.txt"},
         "[files]\r\nfile_count=2147483647\r\nfile1=<>\\1.txt\r\nfile2=<>\\2.txt\r\nfile4=<>\\4.txt\r\n",
         "",
         {"1.txt", "2.txt", "4.txt"},
         {"5.txt", "System\\"}},
        {"entries that are gone, locked or no files",
         {"locked.txt", "3.txt", "listed folder\\x.txt", "read only.txt"},
         "[files]\r\nfile_count=6\r\nfile1=<>\\gone.txt\r\nfile2=<>\\locked.txt\r\nfile3=<>\\3.txt\r\nfile4=0\r\n"
         "file5=<>\\listed folder\r\nfile6=<>\\read only.txt\r\n",
         "locked.txt",
         {"3.txt"},
         // Attributes are not reset: a read-only file stays (where the system honours it).
         {"locked.txt", "listed folder\\x.txt", "read only.txt"}},
        {"temporaries of killed copies",
         {std::string("new\\deeper\\") + kEndedTemporary, "kept\\keep.txt", "kept\\" + std::string(kEndedTemporary),
          RunningTemporary(), "System\\Misc.exe"},
         "",
         "",
         {"new", "kept\\" + std::string(kEndedTemporary)},
         {"kept\\keep.txt", RunningTemporary(), "System\\Misc.exe"}},
    };
    for (const Case& c : cases) {
        InstallSuite();
        MakeTree(installDir(), c.tree);
        const std::string record = Path("System\\unpatch.ini");
        if (!c.record.empty()) {
            std::string text = c.record;
            for (size_t at = text.find("<>"); at != std::string::npos; at = text.find("<>", at)) {
                text.replace(at, 2, installDir());
            }
            ASSERT_TRUE(WriteFileBytes(record, text)) << c.what;
        }
        const bool readOnly = std::find(c.tree.begin(), c.tree.end(), "read only.txt") != c.tree.end();
        if (readOnly) {
            ASSERT_TRUE(SetFileAttributesA(Path("read only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        }
        {
            UniqueHandle holder;
            if (!c.locked.empty()) {
                holder.reset(CreateFileA(Path(c.locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
                ASSERT_TRUE(holder.valid()) << c.what;
            }
            Clean();
        }
        for (const std::string& entry : c.gone) EXPECT_FALSE(Exists(Path(entry))) << c.what << ": " << entry;
        for (const std::string& entry : c.kept) {
            if (entry.back() == '\\') {
                EXPECT_TRUE(Exists(Path(entry.substr(0, entry.size() - 1)))) << c.what << ": " << entry;
            } else {
                EXPECT_EQ(ReadFileBytes(Path(entry)), entry) << c.what << ": " << entry;
            }
        }
        EXPECT_TRUE(Exists(Path("Tavo_Office.jar"))) << c.what;
        EXPECT_FALSE(Exists(record)) << c.what;
        // Clean mode writes no log.
        EXPECT_FALSE(Exists(Path("patchlog.txt"))) << c.what;
        if (readOnly) SetFileAttributesA(Path("read only.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(CleanModeTest, AnInstallFolderThatIsNoFolderOfItsOwnIsNotTouched)
{
    // What a record at the root of a drive would make clean mode do there. The bench's small
    // drive stands in for it, so that a fault here cannot prune the bench's own drive C:.
    ULARGE_INTEGER free = {};
    if (!GetDiskFreeSpaceExA("D:\\", &free, nullptr, nullptr)) GTEST_SKIP() << "the bench has no small drive D:";
    const std::string probe = "D:\\tavo clean probe.txt";
    const std::string emptyFolder = "D:\\tavo clean probe folder";
    RemovedAtEnd system("D:\\System");
    RemovedAtEnd probeFile(probe);
    RemovedAtEnd probeFolder(emptyFolder);
    ASSERT_TRUE(CreateFolders("D:\\System"));
    ASSERT_TRUE(WriteFileBytes("D:\\System\\unpatch.ini", "[files]\r\nfile_count=1\r\nfile1=" + probe + "\r\n"));
    ASSERT_TRUE(WriteFileBytes(probe, "probe"));
    ASSERT_TRUE(CreateFolders(emptyFolder));
    char current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
    // "" and "\" name the current drive's root, "." and "System\.." its current folder.
    ASSERT_TRUE(SetCurrentDirectoryA("D:\\"));
    for (const char* installDir : {"", "\\", "D:\\", "D:", "D:/", "System\\..", "."}) {
        RunContext context;
        context.installDir = installDir;
        RunCleanMode(context);
        EXPECT_EQ(ReadFileBytes(probe), "probe") << "'" << installDir << "'";
        EXPECT_TRUE(Exists(emptyFolder)) << "'" << installDir << "'";
        EXPECT_TRUE(Exists("D:\\System\\unpatch.ini")) << "'" << installDir << "'";
    }
    SetCurrentDirectoryA(current);
}

// The real Patch.exe on the fixture's installation.
class RecordThroughPatch : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(ShippedText(301).empty()) << "the sample pack's language file is missing"; }

    UserRobot robot_{RobotOptions()};
};

// The record's text, split as every reader splits it.
IniText Parsed(std::string bytes)
{
    IniText text(IsAnsiLeadByte);
    text.Assign(bytes);
    return text;
}

// Whether every line of `bytes` ends in CR LF.
bool EveryLineEndsInCrLf(const std::string& bytes)
{
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        if (at == 0 || bytes[at - 1] != '\r') return false;
    }
    return bytes.empty() || bytes.back() == '\n';
}

TEST_F(RecordThroughPatch, AKilledRunLeavesTheOldRecordOrTheNewOne)
{
    SuiteFixture suite;
    PatchPack pack(Descriptor({{"kill\\one.txt", "TARGETDIR"}, {"kill\\two.txt", "TARGETDIR"}}));
    ASSERT_TRUE(pack.ok());
    ASSERT_TRUE(pack.AddResource("kill\\one.txt", "one"));
    ASSERT_TRUE(pack.AddResource("kill\\two.txt", "two"));
    const std::string record = suite.installDir() + kUnpatchRecord;
    const std::string system = suite.installDir() + "\\System";
    const std::vector<std::string> added = {suite.installDir() + "\\kill\\one.txt",
                                            suite.installDir() + "\\kill\\two.txt"};
    // A long record of earlier runs: its save takes long enough for a kill to land inside it.
    const int earlierCount = 20000;
    std::string earlier = "[files]\r\nfile_count=" + std::to_string(earlierCount) + "\r\n\r\n;  earlier runs\r\n";
    for (int n = 1; n <= earlierCount; ++n) {
        earlier += "file" + std::to_string(n) + "=C:\\gone\\" + std::to_string(n) + ".txt\r\n";
    }
    ASSERT_TRUE(WriteFileBytes(record, earlier));

    // Kills the moment the save's temporary (IniFile's ini*.tmp) appears beside the record, then
    // after fixed delays across a whole run.
    const DWORD kOnSave = 0;
    const DWORD rounds[] = {kOnSave, kOnSave, kOnSave, kOnSave, 400, 800, 1200, 1600, 2000};
    int landedInSave = 0;
    int leftTemporaries = 0;
    std::string previous = earlier;
    for (DWORD delay : rounds) {
        RemoveTree(suite.installDir() + "\\kill");
        // A save that was killed leaves its temporary; it would be taken for the next one's.
        for (const std::string& name : Matching(system, "*.tmp")) {
            DeleteFileA((system + "\\" + name).c_str());
            ++leftTemporaries;
        }
        ChildProcess patch("\"" + pack.patchExe() + "\" -auto", true);
        ASSERT_TRUE(patch.started());
        robot_.WatchProcess(patch.id());
        patch.Resume();
        if (delay == kOnSave) {
            while (patch.running()) {
                if (!Matching(system, "ini*.tmp").empty()) {
                    patch.End();
                    ++landedInSave;
                    break;
                }
            }
        } else {
            Sleep(delay);
            patch.End();
        }
        EXPECT_NE(patch.Wait(60000), ChildProcess::kNoExitCode);

        const std::string now = ReadFileBytes(record);
        ASSERT_TRUE(EveryLineEndsInCrLf(now)) << "after a kill at " << delay << " ms";
        const IniText before = Parsed(previous);
        const IniText after = Parsed(now);
        const std::int64_t count = after.GetInt64("files", "file_count", -1);
        EXPECT_EQ(count, after.HighestNumberedKey("files", "file")) << "after a kill at " << delay << " ms";
        const size_t earlierLines = before.LineCount();
        if (now != previous) {
            // The new record: the old one's lines, its count raised, then this run's block.
            ASSERT_EQ(after.LineCount(), earlierLines + 4) << "after a kill at " << delay << " ms";
            EXPECT_EQ(count, before.GetInt64("files", "file_count", -1) + 2);
            for (size_t i = 0; i < earlierLines; ++i) {
                if (i == 1) continue;  // the count
                ASSERT_EQ(after.lines()[i], before.lines()[i]) << "line " << i << " after a kill at " << delay;
            }
            EXPECT_EQ(after.lines()[earlierLines], "");
            std::vector<std::string> entries = {after.lines()[earlierLines + 2], after.lines()[earlierLines + 3]};
            const std::string one = "file" + std::to_string(count - 1) + "=";
            const std::string two = "file" + std::to_string(count) + "=";
            EXPECT_TRUE((entries == std::vector<std::string>{one + added[0], two + added[1]}) ||
                        (entries == std::vector<std::string>{one + added[1], two + added[0]}))
                << entries[0] << " " << entries[1];
        }
        previous = now;
    }
    // A run left alone extends the record: the rounds above saw a pack that does.
    RemoveTree(suite.installDir() + "\\kill");
    for (const std::string& name : Matching(system, "*.tmp")) {
        DeleteFileA((system + "\\" + name).c_str());
        ++leftTemporaries;
    }
    ASSERT_EQ(RunPatch(pack, " -auto", robot_), static_cast<int>(StartupEnd::Applied));
    const IniText last = Parsed(ReadFileBytes(record));
    EXPECT_EQ(last.GetInt64("files", "file_count", -1), Parsed(previous).GetInt64("files", "file_count", -1) + 2);
    EXPECT_EQ(last.GetString("files", "file1", ""), "C:\\gone\\1.txt");
    std::printf("kills during the record's save: %d of %zu rounds; temporaries left by killed saves: %d\n",
                landedInSave, sizeof rounds / sizeof rounds[0], leftTemporaries);
    RecordProperty("killsDuringSave", landedInSave);
}

TEST_F(RecordThroughPatch, CleanModeUndoesEveryEarlierRun)
{
    SuiteFixture suite;
    const std::string installDir = suite.installDir();
    PatchPack first(Descriptor({{"a\\one.txt", "TARGETDIR"}, {"two.txt", "TARGETDIR"}}));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.AddResource("a\\one.txt", "one"));
    ASSERT_TRUE(first.AddResource("two.txt", "two"));
    PatchPack second(Descriptor({{"b\\deep\\three.txt", "TARGETDIR"}}));
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(second.AddResource("b\\deep\\three.txt", "three"));
    // A file of the suite's own beside a new one.
    MakeTree(installDir, {"a\\suite.txt"});

    ASSERT_EQ(RunPatch(first, " -auto", robot_), static_cast<int>(StartupEnd::Applied));
    ASSERT_EQ(RunPatch(second, " -auto", robot_), static_cast<int>(StartupEnd::Applied));
    const std::string record = installDir + kUnpatchRecord;
    ASSERT_EQ(Parsed(ReadFileBytes(record)).GetInt("files", "file_count", 0), 3);
    // What copies killed in an earlier run left, where no run copies again, and a temporary of a
    // process that runs (this one).
    MakeTree(installDir, {std::string("c\\") + kEndedTemporary, RunningTemporary()});

    const size_t shown = robot_.Seen().size();
    EXPECT_EQ(RunPatch(first, " -clean", robot_), static_cast<int>(StartupEnd::Cleaned));
    for (const char* gone : {"a\\one.txt", "two.txt", "b", "c", "System\\unpatch.ini"}) {
        EXPECT_FALSE(Exists(installDir + "\\" + gone)) << gone;
    }
    EXPECT_EQ(ReadFileBytes(installDir + "\\a\\suite.txt"), "a\\suite.txt");
    EXPECT_EQ(ReadFileBytes(installDir + "\\" + RunningTemporary()), RunningTemporary());
    EXPECT_TRUE(Exists(installDir + "\\System"));
    EXPECT_TRUE(Exists(installDir + "\\Tavo_Office.jar"));
    // Clean mode shows nothing.
    EXPECT_EQ(robot_.Seen().size(), shown);
}

}  // namespace
