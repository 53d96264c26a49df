// Resource packs installed on the real file system of the Wine machine, with the user robot
// answering the boxes the run shows. Every check of an installed or kept file compares its bytes.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "common/win/unique_resource.h"
#include "patch/steps/patch_job.h"
#include "tests/support/host_paths.h"
#include "tests/support/pack_stage.h"
#include "tests/support/user_robot.h"

namespace {

// Runs the two resource steps of a patch job against a staged pack, then checks the installed
// bytes, the log, the list of new files and the boxes shown. A test turns its entries into
// descriptor text, gives that to a stage, adds the pack's files, and builds the job from the
// stage's context before calling Install. The fixture's robot answers boxes while Install is still
// running, so what it saw is read afterwards. Old files, locks and leftovers have to be in place
// before Install, because they are the conditions under test.
struct Entry {
    std::string resource;
    std::string path;
};

// Keys are numbered from 1 in the order of the entries. A negative count writes the real number of
// entries; any other count is written as given, so a test can announce fewer entries than it
// lists.
std::string Descriptor(const std::vector<Entry>& entries, int count = -1)
{
    std::string text = "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\n[resource]\r\n";
    text += "resource_num=" + std::to_string(count < 0 ? static_cast<int>(entries.size()) : count) + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // An empty half drops its whole line instead of writing a key without a value. With {"",
        // "TARGETDIR"} in third place, only path3=TARGETDIR is written.
        if (!entries[i].resource.empty()) text += "resource" + n + "=" + entries[i].resource + "\r\n";
        if (!entries[i].path.empty()) text += "path" + n + "=" + entries[i].path + "\r\n";
    }
    return text;
}

class ResourcePackTest : public ::testing::Test {
protected:
    // Runs the two resource steps of a patch run as the driver does.
    bool Install(PatchJob& job)
    {
        // Parsing comes first because it supplies the entries to copy. Only the answer of the
        // copying step reaches the test; an entry that could not be parsed shows in the log.
        job.ParseResourceSection();
        return job.InstallResources();
    }
    // Waits up to five seconds, then returns whatever was seen, even when the wait ran out. Tests
    // that index the result therefore assert its size first.
    std::vector<SeenBox> Boxes(size_t expected)
    {
        robot_.WaitForBoxes(expected, 5000);
        return robot_.Seen();
    }
    UserRobot robot_{OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR))};
};

TEST_F(ResourcePackTest, AFolderEntryLandsBelowItsTargetWithItsRelativePaths)
{
    // The entry names the outer HelpFiles folder of the pack, and only what lies below it is
    // copied: HelpFiles\HelpFiles\HelpFiles0\segments ends up as HelpFiles\HelpFiles0\segments in
    // the installation.
    PackStage stage(Descriptor({{"HelpFiles", "TARGETDIR"}}));
    const char* folders[] = {"HelpFiles0", "HelpFilesR"};
    const char* files[] = {"deletable", "segments", ".cfs", ".jar"};
    unsigned seed = 1;
    for (const char* folder : folders) {
        for (const char* file : files) {
            // A name starting with a dot is a suffix to the folder's name: .cfs becomes
            // HelpFiles0.cfs. The names deletable and segments occur in both folders, so only
            // their relative paths keep them apart.
            std::string name = file[0] == '.' ? std::string(folder) + file : file;
            ASSERT_TRUE(stage.AddResource(std::string("HelpFiles\\HelpFiles\\") + folder + "\\" + name, PatternBytes(3000, seed++)));
        }
    }
    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));

    // The expected bytes come from the seed, so this walk must start at 1 again and keep the order
    // of the first one.
    seed = 1;
    for (const char* folder : folders) {
        for (const char* file : files) {
            std::string name = file[0] == '.' ? std::string(folder) + file : file;
            EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\HelpFiles\\" + folder + "\\" + name), PatternBytes(3000, seed++))
                << folder << "\\" << name;
        }
    }
    // Two folders of four files each, none of them there before the run.
    EXPECT_EQ(job.newFiles().size(), 8u);
    EXPECT_EQ(GetFileAttributesA((stage.installDir() + "\\HelpFiles\\HelpFiles").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(stage.Log().find("Do patch file: " + stage.Resource("HelpFiles") + " to " + stage.installDir() +
                               " successfully.\r\n"),
              std::string::npos);
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(ResourcePackTest, AnIncompleteEntryIsLoggedAndTheOthersInstall)
{
    // The second entry lacks its path and the third its resource, while the count still says 3.
    // Install nevertheless answers true.
    PackStage stage(Descriptor({{"a.txt", "TARGETDIR"}, {"b.txt", ""}, {"", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("a.txt", "a"));
    // The source exists, so the absence of b.txt after the run comes from the missing path alone.
    ASSERT_TRUE(stage.AddResource("b.txt", "b"));
    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\a.txt"), "a");
    EXPECT_EQ(GetFileAttributesA((stage.installDir() + "\\b.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    const std::string log = stage.Log();
    EXPECT_NE(log.find("parse resource section \"resource2->path2\"form patch.ini file failed.\r\n"), std::string::npos);
    EXPECT_NE(log.find("parse resource section \"resource3->path3\"form patch.ini file failed.\r\n"), std::string::npos);
}

TEST_F(ResourcePackTest, EntriesBeyondTheCountAreNeverRead)
{
    // One entry is listed but resource_num is 0, and the announced number decides.
    PackStage stage(Descriptor({{"a.txt", "TARGETDIR"}}, 0));
    ASSERT_TRUE(stage.AddResource("a.txt", "a"));
    PatchJob job(stage.context());
    EXPECT_EQ(job.ResourceCount(), 0);
    ASSERT_TRUE(Install(job));
    EXPECT_TRUE(job.resourceList().empty());
    EXPECT_EQ(GetFileAttributesA((stage.installDir() + "\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ResourcePackTest, AMissingSourceShows205AndStopsBeforeCopying)
{
    // The entry without a source stands first, so the absence of a.txt afterwards shows that the
    // run did not carry on with the next entry.
    PackStage stage(Descriptor({{"missing", "TARGETDIR"}, {"a.txt", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("a.txt", "a"));
    PatchJob job(stage.context());
    EXPECT_FALSE(Install(job));
    const auto boxes = Boxes(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kTestCaption);
    EXPECT_EQ(boxes[0].text, StageText(205));
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(GetFileAttributesA((stage.installDir() + "\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(stage.Log().find("patch resorce " + stage.Resource("missing") + " not found.\r\n"), std::string::npos);
}

TEST_F(ResourcePackTest, AFileEntryKeepsItsPathBelowTheResourceFolder)
{
    PackStage stage(Descriptor({{"sub\\a.dll", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("sub\\a.dll", PatternBytes(500, 7)));
    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\sub\\a.dll"), PatternBytes(500, 7));
    ASSERT_EQ(job.newFiles().size(), 1u);
    EXPECT_EQ(job.newFiles()[0], stage.installDir() + "\\sub\\a.dll");
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(ResourcePackTest, AMissingTargetFolderIsMadeWithoutABox)
{
    // A target that is not there yet has no attributes to clear: no error box waits for an
    // answer (an unattended run would wait for ever), and nothing is logged for it.
    PackStage stage(Descriptor({{"sub\\a.dll", "TARGETDIR\\new folder"}}));
    // Neither "new folder" nor the sub folder below it is made here, so the copy has to create two
    // levels.
    ASSERT_TRUE(stage.AddResource("sub\\a.dll", "dll"));
    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));
    EXPECT_TRUE(Boxes(0).empty());
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\new folder\\sub\\a.dll"), "dll");
    EXPECT_EQ(stage.Log().find("Set file attribute failed"), std::string::npos);
}

TEST_F(ResourcePackTest, AReadOnlyTargetIsReplaced)
{
    PackStage stage(Descriptor({{"a.txt", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("a.txt", "new"));
    const std::string target = stage.installDir() + "\\a.txt";
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    // Set only after the old bytes are written, since a read-only file refuses to be opened for
    // writing.
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_TRUE(job.newFiles().empty());  // it existed before
}

TEST_F(ResourcePackTest, ALockedTargetStopsTheRunWithItsOldBytesWhole)
{
    // The locked file stands in the middle: one.txt shows that a finished copy stays, three.txt
    // that nothing after the failure is copied.
    PackStage stage(Descriptor({{"one.txt", "TARGETDIR"}, {"two.bin", "TARGETDIR"}, {"three.txt", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("one.txt", "1"));
    ASSERT_TRUE(stage.AddResource("two.bin", PatternBytes(200000, 2)));
    ASSERT_TRUE(stage.AddResource("three.txt", "3"));
    const std::string locked = stage.installDir() + "\\two.bin";
    ASSERT_TRUE(WriteFileBytes(locked, PatternBytes(100000, 9)));
    {
        // Held open without sharing, as a running program holds its files.
        UniqueHandle holder(CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // Without a real lock the test would prove nothing. The block also ends the lock before
        // the old bytes are read back, because a share mode of 0 refuses every other open for
        // reading.
        ASSERT_TRUE(holder.valid());
        PatchJob job(stage.context());
        EXPECT_FALSE(Install(job));
    }
    const auto boxes = Boxes(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StageText(209));
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(ReadFileBytes(locked), PatternBytes(100000, 9));
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\one.txt"), "1");
    EXPECT_EQ(GetFileAttributesA((stage.installDir() + "\\three.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(stage.Log().find("Do patch file: " + stage.Resource("two.bin") + " to " + locked + " failed!\r\n"),
              std::string::npos);
    // No temporary copy is left beside the target.
    WIN32_FIND_DATAA found;
    // The search fails when no name matches, so an invalid handle is the wanted result. It covers
    // the installation folder itself, not its subfolders.
    UniqueFindHandle leftovers(FindFirstFileA((stage.installDir() + "\\*.tmp").c_str(), &found));
    EXPECT_FALSE(leftovers.valid());
}

TEST_F(ResourcePackTest, AFullDiskKeepsTheOldFileWhole)
{
    ULARGE_INTEGER free = {};
    // This first call only finds out whether the drive exists; the figure is taken again below.
    if (!GetDiskFreeSpaceExA("D:\\", &free, nullptr, nullptr)) GTEST_SKIP() << "the bench has no small drive D:";
    PackStage stage(Descriptor({{"big.bin", "D:\\Suite"}}));
    CreateFolders("D:\\Suite");
    const std::string target = "D:\\Suite\\big.bin";
    ASSERT_TRUE(WriteFileBytes(target, PatternBytes(1000000, 4)));
    // Measured after the old file is written, because that file uses up part of the drive.
    ASSERT_TRUE(GetDiskFreeSpaceExA("D:\\", &free, nullptr, nullptr));
    // The replacement is larger than what the drive has left.
    ASSERT_TRUE(stage.AddResource("big.bin", PatternBytes(static_cast<size_t>(free.QuadPart) + 500000, 5)));
    PatchJob job(stage.context());
    EXPECT_FALSE(Install(job));
    const auto boxes = Boxes(1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StageText(209));
    EXPECT_EQ(ReadFileBytes(target), PatternBytes(1000000, 4));
    EXPECT_NE(stage.Log().find("Do patch file: " + stage.Resource("big.bin") + " to " + target + " failed!\r\n"),
              std::string::npos);
    RemoveTree("D:\\Suite");
}

TEST_F(ResourcePackTest, AFontThatCannotBeReplacedIsSkipped)
{
    // The same kind of lock that stops the run for two.bin only skips the file here: Install
    // answers true, the other fonts are copied and no box appears.
    PackStage stage(Descriptor({{"FontsDefault", "TARGETDIR\\Fonts"}}));
    for (const char* font : {"a.ttf", "b.ttf", "c.ttf"}) ASSERT_TRUE(stage.AddResource(std::string("FontsDefault\\") + font, font));
    CreateFolders(stage.installDir() + "\\Fonts");
    const std::string locked = stage.installDir() + "\\Fonts\\b.ttf";
    ASSERT_TRUE(WriteFileBytes(locked, "in use"));
    UniqueHandle holder(CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    PatchJob job(stage.context());
    EXPECT_TRUE(Install(job));
    // The lock must go before b.ttf can be read back.
    holder.reset();
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\Fonts\\a.ttf"), "a.ttf");
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\Fonts\\c.ttf"), "c.ttf");
    EXPECT_EQ(ReadFileBytes(locked), "in use");
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(ResourcePackTest, APackedArchiveBecomesAJarThroughTheSuitesUnpackTool)
{
    SuiteOptions suite;
    suite.javaTools = true;
    PackStage stage(Descriptor({{"lib\\x.pack.gz", "TARGETDIR"}}), suite);
    ASSERT_TRUE(stage.AddResource("lib\\x.pack.gz", ReadFileBytes(WindowsPathOfHostFile(SAMPLE_PACKED))));
    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));
    const std::string jar = stage.installDir() + "\\lib\\x.jar";
    EXPECT_EQ(ReadFileBytes(jar), ReadFileBytes(WindowsPathOfHostFile(SAMPLE_JAR)));
    // The list holds the name after unpacking: lib\x.pack.gz is recorded as lib\x.jar.
    EXPECT_EQ(job.newFiles(), (std::vector<std::string>{jar}));
    EXPECT_EQ(GetFileAttributesA((stage.installDir() + "\\lib\\x.pack.gz").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ResourcePackTest, WithoutTheUnpackToolAPackedArchiveFailsTheCopy)
{
    PackStage stage(Descriptor({{"x.pack.gz", "TARGETDIR"}}));  // the suite's runtime has no tools
    // These bytes are no real archive, which does not matter: the run fails because the tool is
    // absent.
    ASSERT_TRUE(stage.AddResource("x.pack.gz", "gz"));
    PatchJob job(stage.context());
    EXPECT_FALSE(Install(job));
    ASSERT_TRUE(robot_.WaitForBoxes(1, 5000));
    EXPECT_EQ(robot_.Seen()[0].text, StageText(209));
    const std::string log = stage.Log();
    EXPECT_NE(log.find("File " + stage.installDir() + "\\Jre\\bin\\unpack200.exe does not exists\r\n"), std::string::npos);
    EXPECT_NE(log.find("Do patch file: " + stage.Resource("x.pack.gz") + " to " + stage.installDir() +
                       "\\x.jar failed!\r\n"),
              std::string::npos);
}

TEST_F(ResourcePackTest, AnUpperCasePackedSuffixIsCopiedAsItIs)
{
    // The suffix is matched by letter case. This suite has no unpack tool either, so treating the
    // file as packed would fail the run as in the test before.
    PackStage stage(Descriptor({{"X.PACK.GZ", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("X.PACK.GZ", PatternBytes(100, 3)));
    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\X.PACK.GZ"), PatternBytes(100, 3));
}

TEST_F(ResourcePackTest, ALeftoverOfAKilledRunGoesWhenItsFolderIsWrittenAgain)
{
    PackStage stage(Descriptor({{"sub\\a.dll", "TARGETDIR"}}));
    ASSERT_TRUE(stage.AddResource("sub\\a.dll", "new"));
    const std::string folder = stage.installDir() + "\\sub";
    ASSERT_TRUE(CreateFolders(folder));
    // Process ids are multiples of four: no split of these digits names one that runs.
    const std::string ended = folder + "\\~tvp7ffffff1.tmp";
    char own[64];
    // The name carries this process's id in hexadecimal followed by a 0: id 0x1a4 gives
    // ~tvp1a40.tmp. That process is running, so the file has to stay.
    std::snprintf(own, sizeof own, "\\~tvp%lx0.tmp", GetCurrentProcessId());
    const std::string running = folder + own;
    // It shares the prefix and the ending, but what stands between them is not a hexadecimal
    // number.
    const std::string unrelated = folder + "\\~tvpnotours.tmp";
    for (const std::string& path : {ended, running, unrelated}) ASSERT_TRUE(WriteFileBytes(path, "half a file"));
    // Windows refuses to delete a read-only file, so the clean-up has to clear the attribute
    // first.
    SetFileAttributesA(ended.c_str(), FILE_ATTRIBUTE_READONLY);

    PatchJob job(stage.context());
    ASSERT_TRUE(Install(job));
    EXPECT_EQ(ReadFileBytes(folder + "\\a.dll"), "new");
    EXPECT_EQ(GetFileAttributesA(ended.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadFileBytes(running), "half a file");  // a copy that may still be going on
    EXPECT_EQ(ReadFileBytes(unrelated), "half a file");
}

}  // namespace
