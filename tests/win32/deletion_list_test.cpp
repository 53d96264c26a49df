// A pack's deletion list against a real installation of the suite on the Wine machine: folders
// with GBK names, read-only entries, a file held open without sharing, links made on the Linux
// side, and the entries a list must never act on. Every refused entry is checked not to reach the
// list of paths to delete before anything is deleted, so that a failure here cannot take the
// bench's Windows folder with it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/win/unique_resource.h"
#include "patch/steps/patch_job.h"
#include "patch/system_queries.h"
#include "tests/support/host_paths.h"
#include "tests/support/pack_stage.h"
#include "tests/support/stand_in_dialog.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

// "旧文件" and "资料 夹" in GBK.
constexpr char kGbkFile[] = "\xbe\xc9\xce\xc4\xbc\xfe";
constexpr char kGbkFolder[] = "\xd7\xca\xc1\xcf \xbc\xd0";

constexpr char kVersion[] =
    "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\n";

// A resource pack whose [delfile] section lists `entries` (an empty one is left out, its number
// still taken) under delfile_num `count` (-1: as many as the entries); `more` comes before it.
std::string Descriptor(const std::vector<std::string>& entries, int count = -1, const std::string& more = "")
{
    std::string text = kVersion + more + "[delfile]\r\n";
    text += "delfile_num=" + std::to_string(count < 0 ? static_cast<int>(entries.size()) : count) + "\r\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].empty()) text += "file" + std::to_string(i + 1) + "=" + entries[i] + "\r\n";
    }
    return text;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class DeletionList : public ::testing::Test {
protected:
    // The two deletion steps as the driver runs them.
    static void Delete(PatchJob& job)
    {
        job.ParseDelFileSection();
        if (!job.deleteList().empty()) job.DeleteListedFiles();
    }

    UserRobot robot_{OwnProcessBoxes()};
};

TEST_F(DeletionList, DeletesWhatItListsAndLogsOnlyMissingEntries)
{
    const std::string gbkFolder = kGbkFolder;
    const std::string gbkFile = kGbkFile;
    struct Case {
        const char* what;
        std::vector<std::string> tree;      // below the install folder
        std::vector<std::string> readOnly;  // entries of the tree made read-only (folders too)
        std::vector<std::string> entries;   // as written, "" left out
        int count;                          // delfile_num; -1 as many as the entries
        std::vector<std::string> gone;      // below the install folder afterwards
        std::vector<std::string> kept;
        std::string log;
    } cases[] = {
        // Entries beyond the highest one present cannot exist: the larger count is told once.
        {"delfile_num 2 with only entry 1", {"old.txt", "keep.txt"}, {}, {"TARGETDIR\\old.txt"}, 2, {"old.txt"},
         {"keep.txt"}, "!delfile_num=2 is larger than the entries of [delfile]: 1 read.\r\n"},
        {"a gap in the entries",
         {"a.txt", "b.txt", "c.txt"},
         {},
         {"TARGETDIR\\a.txt", "", "TARGETDIR\\c.txt"},
         -1,
         {"a.txt", "c.txt"},
         {"b.txt"},
         "!Get del file file2 error,ignore...\r\n"},
        {"an entry of 0", {"a.txt"}, {}, {"0", "TARGETDIR\\a.txt"}, -1, {"a.txt"}, {},
         "!Get del file file1 error,ignore...\r\n"},
        {"a folder with everything in it",
         {gbkFolder + "\\a.txt", gbkFolder + "\\deeper\\" + gbkFile, gbkFolder + "\\empty\\",
          gbkFolder + "\\hidden\\x.ini", gbkFolder + " 2\\keep.txt", "keep.txt"},
         {gbkFolder + "\\deeper\\" + gbkFile, gbkFolder + "\\a.txt"},
         {"TARGETDIR\\" + gbkFolder},
         -1,
         {gbkFolder},
         {gbkFolder + " 2\\keep.txt", "keep.txt"},
         ""},
        {"a read-only file", {"ro.txt", gbkFile}, {"ro.txt", gbkFile}, {"TARGETDIR\\ro.txt", "TARGETDIR\\" + gbkFile},
         -1, {"ro.txt", gbkFile}, {}, ""},
        {"a read-only folder", {"ro folder\\x.txt"}, {"ro folder\\x.txt", "ro folder"}, {"TARGETDIR\\ro folder"}, -1,
         {"ro folder"}, {}, ""},
        {"a file that is not there", {"a.txt"}, {}, {"TARGETDIR\\missing.txt", "TARGETDIR\\a.txt"}, -1, {"a.txt"}, {},
         ""},
        {"a folder that is not there", {}, {}, {"TARGETDIR\\no folder"}, -1, {}, {}, ""},
    };
    for (const Case& c : cases) {
        PackStage stage(Descriptor(c.entries, c.count));
        const std::string& installDir = stage.installDir();
        MakeTree(installDir, c.tree);
        for (const std::string& entry : c.readOnly) {
            ASSERT_TRUE(SetFileAttributesA((installDir + "\\" + entry).c_str(), FILE_ATTRIBUTE_READONLY)) << entry;
        }
        PatchJob job(stage.context());
        Delete(job);
        for (const std::string& entry : c.gone) {
            EXPECT_FALSE(Exists(installDir + "\\" + entry)) << c.what << ": " << entry;
        }
        for (const std::string& entry : c.kept) {
            EXPECT_EQ(ReadFileBytes(installDir + "\\" + entry), entry) << c.what << ": " << entry;
        }
        EXPECT_EQ(stage.Log(), c.log) << c.what;
        // The suite itself is untouched.
        EXPECT_TRUE(Exists(installDir + "\\Tavo_Office.jar")) << c.what;
        EXPECT_TRUE(Exists(installDir + "\\System")) << c.what;
    }
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(DeletionList, ListsTheExpandedPathsInEntryOrder)
{
    PackStage stage(Descriptor({"TARGETDIR\\b.txt", "", "JAVA_HOME\\lib\\old.jar", "TARGETDIR\\a"}));
    PatchJob job(stage.context());
    job.ParseDelFileSection();
    EXPECT_EQ(job.deleteList(), (std::vector<std::string>{stage.installDir() + "\\b.txt",
                                                          stage.installDir() + "\\Jre\\lib\\old.jar",
                                                          stage.installDir() + "\\a"}));
}

TEST_F(DeletionList, ALockedFileIsLoggedAndTheRunGoesOn)
{
    PackStage stage(Descriptor({"TARGETDIR\\locked.txt", "TARGETDIR\\after.txt"}, -1,
                               "[resource]\r\nresource_num=1\r\nresource1=new.txt\r\npath1=TARGETDIR\r\n"));
    ASSERT_TRUE(stage.AddResource("new.txt", "new"));
    const std::string locked = stage.installDir() + "\\locked.txt";
    const std::string after = stage.installDir() + "\\after.txt";
    ASSERT_TRUE(WriteFileBytes(locked, "in use"));
    ASSERT_TRUE(WriteFileBytes(after, "after"));
    RecordedPauses pauses;
    StandInDialog dialog(kTestCaption);
    {
        // Held open without sharing, as a running program holds its files.
        UniqueHandle holder(CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder.valid());
        PatchJob job(stage.context());
        EXPECT_TRUE(job.Apply(dialog.get()));
    }
    EXPECT_EQ(ReadFileBytes(locked), "in use");
    EXPECT_FALSE(Exists(after));
    // The steps after the deletions ran.
    EXPECT_EQ(ReadFileBytes(stage.installDir() + "\\new.txt"), "new");
    const std::string log = stage.Log();
    EXPECT_NE(log.find("\r\n!!Delete file: " + locked + " failed!\n\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("after.txt"), std::string::npos) << log;
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(DeletionList, ALinkInsideAListedFolderGoesAsALink)
{
    PackStage stage(Descriptor({"TARGETDIR\\old"}));
    TempFolder outside;
    MakeTree(outside.path(), {"kept\\keep.txt", "kept\\inner\\deep.txt", "kept\\empty\\"});
    const std::string target = outside / "kept";
    const std::string folder = stage.installDir() + "\\old";
    MakeTree(folder, {"plain.txt"});
    const std::string link = folder + "\\link to kept";
    HostLink made(target, link);
    if (!made.made()) GTEST_SKIP() << "no symbolic link could be made on this machine";

    PatchJob job(stage.context());
    Delete(job);

    // What the link points to is left exactly as it was.
    EXPECT_EQ(ReadFileBytes(target + "\\keep.txt"), "kept\\keep.txt");
    EXPECT_EQ(ReadFileBytes(target + "\\inner\\deep.txt"), "kept\\inner\\deep.txt");
    EXPECT_TRUE(Exists(target + "\\empty"));
    if (Exists(link)) {
        // Wine removes no Unix link through Win32: the emptying stops there, as at any entry
        // that stays, and the folder stays with it.
        EXPECT_TRUE(Exists(folder));
        EXPECT_EQ(stage.Log(), "Delete file section failed, file: " + link + "\r\n");
    } else {
        EXPECT_FALSE(Exists(folder));
        EXPECT_EQ(stage.Log(), "");
    }
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(DeletionList, AListedLinkGoesAsALink)
{
    PackStage stage(Descriptor({"TARGETDIR\\link"}));
    TempFolder outside;
    MakeTree(outside.path(), {"kept\\keep.txt", "kept\\inner\\deep.txt", "kept\\empty\\"});
    const std::string target = outside / "kept";
    ASSERT_TRUE(SetFileAttributesA((target + "\\keep.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    HostLink made(target, stage.installDir() + "\\link");
    if (!made.made()) GTEST_SKIP() << "no symbolic link could be made on this machine";

    PatchJob job(stage.context());
    Delete(job);

    // Not entered, and its target's attributes not cleared through it.
    EXPECT_EQ(ReadFileBytes(target + "\\keep.txt"), "kept\\keep.txt");
    EXPECT_EQ(GetFileAttributesA((target + "\\keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ReadFileBytes(target + "\\inner\\deep.txt"), "kept\\inner\\deep.txt");
    EXPECT_TRUE(Exists(target + "\\empty"));
    EXPECT_EQ(stage.Log(), "");
    EXPECT_TRUE(robot_.Seen().empty());
    SetFileAttributesA((target + "\\keep.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

std::string Lower(std::string text)
{
    CharLowerBuffA(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

TEST_F(DeletionList, RefusesEntriesThatWouldTakeADriveTheSuiteOrTheSystem)
{
    const std::string installDir = FixtureInstallDir();
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    char shortInstallDir[MAX_PATH] = {};
    GetShortPathNameA(installDir.c_str(), shortInstallDir, MAX_PATH);
    const std::string parent = installDir.substr(0, installDir.find_last_of('\\'));

    struct Case {
        std::string entry;
        const char* javaHome = nullptr;  // the run's Java runtime; null: the suite's own
    } cases[] = {
        {"TARGETDIR"},
        {"TARGETDIR\\"},
        {"TARGETDIR/"},
        {"TARGETDIR\\."},
        {"WINDIR"},
        {"WINDIR\\"},
        {"WINSYSTEMDIR"},
        {"WINFONTSDIR"},
        {"JAVA_HOME"},
        {"JAVA_HOME\\"},
        {"JAVA_HOME", "0"},  // no runtime: "0" is no path at all
        {"C:\\"},
        {"C:"},
        {"c:/"},
        {"TARGETDIR\\..\\x"},
        {"TARGETDIR\\...\\x"},
        {"old.txt"},
        {"\\old.txt"},
        {"C:old.txt"},
        {"TARGETDIR\\*"},
        {"TARGETDIR\\a?.txt"},
        {Upper(installDir)},
        {Lower(installDir) + "\\"},
        {Upper(windows)},
        {parent},  // a folder that holds the suite
        {"\\\\server\\share"},
        {"\\\\server\\share\\"},
        {shortInstallDir},
    };
    for (const Case& c : cases) {
        if (c.entry.empty()) continue;  // no short name on this machine
        // The refused entry, then one the run may act on: the refusal skips exactly its entry.
        PackStage stage(Descriptor({c.entry, "TARGETDIR\\old.txt"}));
        ASSERT_EQ(stage.installDir(), installDir);
        if (c.javaHome != nullptr) stage.context().javaHome = c.javaHome;
        const std::string old = installDir + "\\old.txt";
        ASSERT_TRUE(WriteFileBytes(old, "old"));
        std::string expanded = c.entry;
        ASSERT_TRUE(ExpandPlaceholders(stage.context(), expanded));

        PatchJob job(stage.context());
        job.ParseDelFileSection();
        ASSERT_EQ(job.deleteList(), std::vector<std::string>{old}) << c.entry;
        job.DeleteListedFiles();

        EXPECT_FALSE(Exists(old)) << c.entry;
        const std::string log = stage.Log();
        const std::string start = "!Del file file1=" + expanded + " is refused: ";
        EXPECT_EQ(log.compare(0, start.size(), start), 0) << log;
        // One line.
        EXPECT_EQ(log.find("\r\n"), log.size() - 2) << log;
        EXPECT_TRUE(Exists(installDir + "\\Tavo_Office.jar")) << c.entry;
        EXPECT_TRUE(Exists(installDir + "\\Jre\\bin\\javaw.exe")) << c.entry;
    }
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(DeletionList, AKeptFolderReachedThroughALinkIsRefused)
{
    TempFolder outside;
    const std::string installDir = FixtureInstallDir();
    const size_t slash = installDir.find_last_of('\\');
    // outside\programs leads to the folder that holds the suite; through it, the suite's folder.
    const std::string entry = outside / "programs" + installDir.substr(slash);
    PackStage stage(Descriptor({entry, "TARGETDIR\\old.txt"}));
    HostLink made(installDir.substr(0, slash), outside / "programs");
    if (!made.made()) GTEST_SKIP() << "no symbolic link could be made on this machine";
    ASSERT_TRUE(WriteFileBytes(installDir + "\\old.txt", "old"));

    PatchJob job(stage.context());
    job.ParseDelFileSection();
    ASSERT_EQ(job.deleteList(), std::vector<std::string>{installDir + "\\old.txt"});
    job.DeleteListedFiles();
    EXPECT_EQ(stage.Log().compare(0, 17 + entry.size(), "!Del file file1=" + entry + " "), 0) << stage.Log();
    EXPECT_TRUE(Exists(installDir + "\\Tavo_Office.jar"));
}

TEST_F(DeletionList, AFolderThatOnlyBeginsLikeAKeptOneIsDeleted)
{
    PackStage stage(kVersion);
    // The install folder's name with more after it, and the Java runtime's: folders of their own.
    const std::string sibling = stage.installDir() + " old";
    const std::string runtimeSibling = stage.installDir() + "\\Jre2";
    MakeTree(sibling, {"a.txt"});
    MakeTree(runtimeSibling, {"b.txt"});
    ASSERT_TRUE(WriteFileBytes(stage.folder() + "\\patch.ini", Descriptor({sibling, "JAVA_HOME2"})));
    PatchJob job(stage.context());
    Delete(job);
    EXPECT_FALSE(Exists(sibling));
    EXPECT_FALSE(Exists(runtimeSibling));
    EXPECT_TRUE(Exists(stage.installDir() + "\\Jre\\bin\\javaw.exe"));
    EXPECT_EQ(stage.Log(), "");
    RemoveTree(sibling);
}

}  // namespace
