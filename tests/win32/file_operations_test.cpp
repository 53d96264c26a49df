// The file and process operations against real folders of the Wine machine: paths with blanks
// and GBK names, read-only files, a file held open without sharing, links made on the Linux side,
// and real programs started and waited for.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/win/unique_resource.h"
#include "common/win/file_tree.h"
#include "common/win/processes.h"
#include "patch/file_operations.h"
#include "patch/java_tools.h"
#include "patch/run_context.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

// "文件" and "资料 夹" in GBK.
constexpr char kGbkFile[] = "\xce\xc4\xbc\xfe";
constexpr char kGbkFolder[] = "\xd7\xca\xc1\xcf \xbc\xd0";

// Files and folders both count. A query that fails for some other reason than absence also answers
// false. A file held open without sharing still answers true, which the locked-file test relies
// on.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names a file search lists in `folder`, in the order it lists them ("." and ".." left out).
std::vector<std::string> SearchOrder(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    // A missing folder gives the same empty list as an empty one, so a test that needs to tell
    // them apart also calls Exists on the folder. The handle type closes the search on every
    // return.
    UniqueFindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &entry));
    if (!search) return names;
    // FindFirstFileA has already filled `entry` with the first match, so the body must run once
    // before FindNextFileA overwrites it.
    do {
        std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search.get(), &entry));
    return names;
}

// A run context whose log, and the suite's unpack tool, lie in a folder of the test's own.
class LogFolder {
public:
    // The operations under test get their log place from installDir, and Log() reads patchlog.txt
    // back from that same folder. Each instance has its own folder, so one case never sees
    // another's log lines.
    LogFolder() { context_.installDir = folder_.path(); }
    const RunContext& context() const { return context_; }
    const std::string& path() const { return folder_.path(); }
    // Gives the whole log, so comparing it with one expected line also proves that nothing else
    // was logged.
    std::string Log() const { return ReadFileBytes(folder_ / "patchlog.txt"); }

private:
    TempFolder folder_;
    RunContext context_;
};

// Strips blanks, carriage returns and line feeds from both ends, but leaves those inside alone.
// Text made only of these characters gives an empty string.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \r\n");
    if (first == std::string::npos) return std::string();
    // Both positions are inclusive, hence the + 1: for " ab\r\n" the first is 1 and the last is 2,
    // so two characters are taken.
    return text.substr(first, text.find_last_not_of(" \r\n") - first + 1);
}

std::string SystemText(DWORD error)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, so the
    // address of the pointer is passed, cast to the type the API declares. IGNORE_INSERTS is
    // needed because no arguments are given for placeholders in a message.
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
                   nullptr);
    // Takes over the system's buffer before the return. The returned string is built first and the
    // buffer freed after it, so the copy never reads freed memory.
    UniqueLocalMemory owner(text);
    return text != nullptr ? text : "";
}

// The path comes back unquoted: CopyFileA takes it as it is, while command lines must pass it
// through Quoted, since it may contain blanks.
std::string ChildProgram()
{
    return WindowsPathOfHostFile(CHILD_PROGRAM_EXE);
}

// Nothing inside the text is escaped. That is enough for file paths, which cannot contain quotes,
// but a path ending in a backslash would make the usual argument parsing take the closing quote
// literally.
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Polls for `path` for up to `ms` milliseconds.
bool AppearsWithin(const std::string& path, DWORD ms)
{
    const DWORD start = GetTickCount();
    while (!Exists(path)) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it gives 0x20, or 32 ms. The path is looked for before the time is, so one that is
        // already there succeeds even with a limit of 0.
        if (GetTickCount() - start > ms) return false;
        Sleep(50);
    }
    return true;
}

TEST(ClearFileAttributes, MakesFilesAndFoldersNormal)
{
    LogFolder log;
    UserRobot robot(OwnProcessBoxes());
    TempFolder folder;
    struct Case {
        std::string path;
        bool folder;
        DWORD attributes;
    } cases[] = {
        {folder / "read only.txt", false, FILE_ATTRIBUTE_READONLY},
        {folder / (std::string(kGbkFile) + ".txt"), false, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {folder / "plain.txt", false, FILE_ATTRIBUTE_NORMAL},
        {folder / kGbkFolder, true, FILE_ATTRIBUTE_HIDDEN},
    };
    // These are the bits that must be gone afterwards. The test looks for them instead of
    // comparing with FILE_ATTRIBUTE_NORMAL, because a folder reports the directory bit and would
    // never equal it.
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const Case& c : cases) {
        ASSERT_TRUE(c.folder ? CreateFolders(c.path) : WriteFileBytes(c.path, "x")) << c.path;
        ASSERT_TRUE(SetFileAttributesA(c.path.c_str(), c.attributes)) << c.path;
        EXPECT_TRUE(ClearFileAttributes(log.context(), c.path)) << c.path;
        const DWORD after = GetFileAttributesA(c.path.c_str());
        EXPECT_EQ(after & kept, 0u) << c.path;
        // Clearing must not change what kind of entry it is: the directory bit is still set for
        // the folder and still absent for the files.
        EXPECT_EQ((after & FILE_ATTRIBUTE_DIRECTORY) != 0, c.folder) << c.path;
    }
    // A read-only file can be deleted afterwards.
    EXPECT_TRUE(DeleteFileA(cases[0].path.c_str()));
    EXPECT_TRUE(robot.Seen().empty());
    EXPECT_EQ(log.Log(), "");
}

TEST(ClearFileAttributes, AMissingPathHasNothingToClear)
{
    LogFolder log;
    TempFolder folder;
    UserRobot robot(OwnProcessBoxes());
    // Windows reports these two differently, as a file not found and as a path not found. Both
    // must count as success, without a box or a log line.
    for (const std::string& path : {folder / "missing file.txt", folder / "missing folder\\file.txt"}) {
        EXPECT_TRUE(ClearFileAttributes(log.context(), path)) << path;
    }
    EXPECT_TRUE(robot.Seen().empty());
    EXPECT_EQ(log.Log(), "");
}

TEST(ClearFileAttributes, AnyOtherFailureShowsTheSystemErrorAndIsLogged)
{
    LogFolder log;
    TempFolder folder;
    UserRobot robot(OwnProcessBoxes());
    // The character < is not allowed in a Win32 file name, so the change fails with
    // ERROR_INVALID_NAME and not with one of the "missing" errors that are let through.
    const std::string path = folder / "bad<name";
    EXPECT_FALSE(ClearFileAttributes(log.context(), path));
    std::vector<SeenBox> seen = robot.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Error");
    EXPECT_EQ(seen[0].icon, BoxIcon::Information);
    // The box tells the error of the attribute change, not of anything done after it.
    ASSERT_NE(Trimmed(SystemText(ERROR_INVALID_NAME)), "");
    // System messages end in a line break, so both sides are trimmed and only the wording is
    // compared.
    EXPECT_EQ(Trimmed(seen[0].text), Trimmed(SystemText(ERROR_INVALID_NAME)));
    EXPECT_EQ(log.Log(), "Set file attribute failed, \nfile name:" + path + "\r\n");
}

TEST(DeleteFolderContents, EmptiesTheTreeAndKeepsTheFolder)
{
    LogFolder log;
    TempFolder folder;
    const std::vector<std::string> tree = {
        "a file.txt",
        std::string(kGbkFile) + ".txt",
        std::string(kGbkFolder) + "\\inner file.txt",
        std::string(kGbkFolder) + "\\deeper\\" + kGbkFile,
        std::string(kGbkFolder) + "\\empty\\",
        "hidden folder\\x.ini",
    };
    MakeTree(folder.path(), tree);
    // Every file read-only, so the last entry of every folder is one; and a hidden folder.
    for (const std::string& entry : tree) {
        // An entry ending in a backslash stands for an empty folder. It is left out here, so only
        // files become read-only.
        if (entry.back() != '\\') {
            ASSERT_TRUE(SetFileAttributesA((folder / entry).c_str(), FILE_ATTRIBUTE_READONLY));
        }
    }
    ASSERT_TRUE(SetFileAttributesA((folder / "hidden folder").c_str(), FILE_ATTRIBUTE_HIDDEN));

    EXPECT_TRUE(DeleteFolderContents(log.context(), folder.path()));
    EXPECT_TRUE(Exists(folder.path()));
    // An empty list would also come from a folder that had been deleted, so the check before it,
    // that the folder exists, is needed too.
    EXPECT_EQ(SearchOrder(folder.path()), std::vector<std::string>());
    EXPECT_EQ(log.Log(), "");

    // Nothing found, nothing to fail: an empty or missing folder answers true.
    EXPECT_TRUE(DeleteFolderContents(log.context(), folder.path()));
    EXPECT_TRUE(DeleteFolderContents(log.context(), folder / "no such folder"));
    EXPECT_EQ(log.Log(), "");
}

TEST(DeleteFolderContents, StopsAtAFileHeldOpenWithoutSharing)
{
    // The cases place the locked file among others, alone, and one level down. In the last, `top`
    // differs from `locked`, because the folder "sub" must survive along with the file it still
    // holds.
    struct Case {
        std::vector<std::string> tree;
        std::string locked;  // one of the files of `tree`
        std::string top;     // the top-level entry that holds it
    } cases[] = {
        {{"1.txt", "2 two.txt", std::string(kGbkFile) + ".txt", "4.txt", "locked.txt"}, "locked.txt", "locked.txt"},
        {{"locked only.txt"}, "locked only.txt", "locked only.txt"},  // the locked file is the last one
        {{"sub\\a.txt", "sub\\locked.txt", "sub\\z.txt", "after.txt"}, "sub\\locked.txt", "sub"},
    };
    for (const Case& c : cases) {
        LogFolder log;
        TempFolder folder;
        MakeTree(folder.path(), c.tree);
        const std::string locked = folder / c.locked;
        // A share mode of 0 makes every other open of the file fail, including the one a deletion
        // needs, for as long as this handle is open.
        UniqueHandle holder(CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder.valid()) << locked;
        // Must be taken before the deletion, since it is the record of which entries came ahead of
        // the failing one.
        const std::vector<std::string> order = SearchOrder(folder.path());

        EXPECT_FALSE(DeleteFolderContents(log.context(), folder.path())) << c.locked;
        EXPECT_EQ(log.Log(), "Delete file section failed, file: " + locked + "\r\n");
        EXPECT_TRUE(Exists(locked));
        // Entries the search listed before the failing one are gone; it and those after it stay.
        bool reached = false;
        // If the search lists 1.txt, 4.txt, locked.txt and then another file, the first two must
        // be gone and the last two present. The flag is set before the check, so the failing entry
        // itself counts among those that stay.
        for (const std::string& name : order) {
            if (name == c.top) reached = true;
            EXPECT_EQ(Exists(folder / name), reached) << name << " with " << c.locked << " locked";
        }
        holder.reset();
    }
}

TEST(DeleteFolderContents, RemovesALinkWithoutEnteringIt)
{
    LogFolder log;
    TempFolder outside;
    TempFolder folder;
    MakeTree(outside.path(), {"kept\\keep.txt", "kept\\inner\\deep.txt", "kept\\empty\\"});
    const std::string target = outside / "kept";
    // A marker on the target: if the deletion cleared attributes through the link, this bit would
    // vanish and the check below would fail.
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
    MakeTree(folder.path(), {"plain.txt"});
    const std::string link = folder / "link to kept";
    HostLink made(target, link);
    if (!made.made()) GTEST_SKIP() << "no symbolic link could be made on this machine";

    // Kept for later, because the right answer depends on whether the link could be removed, which
    // is only looked up after the target has been checked.
    const bool answer = DeleteFolderContents(log.context(), folder.path());

    // What the link points to is left exactly as it was: files, empty folder, attributes.
    EXPECT_EQ(ReadFileBytes(target + "\\keep.txt"), "kept\\keep.txt");
    EXPECT_EQ(ReadFileBytes(target + "\\inner\\deep.txt"), "kept\\inner\\deep.txt");
    EXPECT_TRUE(Exists(target + "\\empty"));
    EXPECT_NE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    if (Exists(link)) {
        // Wine cannot remove a Unix link through Win32 (it refuses, since the target is not
        // empty): the failure is reported like any entry that stays.
        EXPECT_FALSE(answer);
        EXPECT_EQ(log.Log(), "Delete file section failed, file: " + link + "\r\n");
    } else {
        EXPECT_TRUE(answer);
        EXPECT_EQ(log.Log(), "");
    }
}

TEST(RemoveEmptyFolders, RemovesTheSubtreesWithoutFiles)
{
    // In these cases the answer is true only where a file lies directly in the given folder. With
    // a\b\c\file.txt it is false, although the whole chain stays because of that file.
    struct Case {
        std::vector<std::string> tree;
        bool answer;
        std::vector<std::string> remaining;  // what a search of each level finds afterwards
    } cases[] = {
        {{"a\\b\\c\\file.txt"}, false, {"a", "a\\b", "a\\b\\c", "a\\b\\c\\file.txt"}},
        {{"a\\b\\c\\"}, false, {}},
        {{"top.txt", "a\\b\\"}, true, {"top.txt"}},
        {{std::string(kGbkFolder) + "\\empty\\", std::string(kGbkFolder) + "\\full\\" + kGbkFile, "d\\e\\"},
         false,
         {kGbkFolder, std::string(kGbkFolder) + "\\full", std::string(kGbkFolder) + "\\full\\" + kGbkFile}},
    };
    for (const Case& c : cases) {
        LogFolder log;
        TempFolder folder;
        MakeTree(folder.path(), c.tree);
        EXPECT_EQ(RemoveEmptyFolders(folder.path()), c.answer) << c.tree[0];
        EXPECT_TRUE(Exists(folder.path()));
        std::vector<std::string> remaining;
        // Folders still to be listed, relative to the top, where the empty string stands for the
        // top itself. For a\b\c\file.txt the levels visited are "", a, a\b and a\b\c, which yields
        // the four expected entries.
        std::vector<std::string> pending = {""};
        while (!pending.empty()) {
            const std::string level = pending.back();
            pending.pop_back();
            for (const std::string& name : SearchOrder(level.empty() ? folder.path() : folder / level)) {
                const std::string entry = level.empty() ? name : level + "\\" + name;
                remaining.push_back(entry);
                if (GetFileAttributesA((folder / entry).c_str()) & FILE_ATTRIBUTE_DIRECTORY) pending.push_back(entry);
            }
        }
        // The walk takes the last folder found first and the search has its own order, so both
        // lists are sorted before they are compared.
        std::sort(remaining.begin(), remaining.end());
        std::vector<std::string> expected = c.remaining;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(remaining, expected) << c.tree[0];
        EXPECT_EQ(log.Log(), "");
    }
    EXPECT_FALSE(RemoveEmptyFolders("C:\\no such folder\\anywhere"));
}

TEST(RemoveEmptyFolders, NeverPrunesBehindALink)
{
    TempFolder outside;
    TempFolder folder;
    MakeTree(outside.path(), {"kept\\keep.txt", "kept\\empty\\", "kept\\inner\\empty too\\"});
    const std::string target = outside / "kept";
    MakeTree(folder.path(), {"empty\\"});
    HostLink made(target, folder / "link");
    if (!made.made()) GTEST_SKIP() << "no symbolic link could be made on this machine";

    EXPECT_FALSE(RemoveEmptyFolders(folder.path()));
    // Shows that pruning did take place in this folder, so the untouched folders behind the link
    // are not merely the result of a call that did nothing.
    EXPECT_FALSE(Exists(folder / "empty"));
    EXPECT_TRUE(Exists(target + "\\keep.txt"));
    EXPECT_TRUE(Exists(target + "\\empty"));
    EXPECT_TRUE(Exists(target + "\\inner\\empty too"));
}

TEST(CreateFolderChain, CreatesEveryMissingFolder)
{
    LogFolder log;
    TempFolder folder;
    ASSERT_TRUE(CreateFolders(folder / "x"));
    // Only x exists beforehand, so three levels have to be made, two of them with a blank in the
    // name.
    const std::string chain = folder / (std::string("x\\y y\\") + kGbkFolder + "\\z");
    EXPECT_TRUE(CreateFolderChain(log.context(), chain));
    EXPECT_TRUE(GetFileAttributesA((folder / "x\\y y").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(GetFileAttributesA(chain.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(Exists(chain));
    // Existing already: nothing to do; a trailing backslash names the same folder again.
    EXPECT_TRUE(CreateFolderChain(log.context(), chain));
    EXPECT_TRUE(CreateFolderChain(log.context(), folder.path()));
    EXPECT_TRUE(CreateFolderChain(log.context(), folder / "new\\"));
    EXPECT_TRUE(Exists(folder / "new"));
    EXPECT_EQ(log.Log(), "");
}

TEST(CreateFolderChain, ASecondByteOfBackslashIsNoSeparator)
{
    LogFolder log;
    TempFolder folder;
    // GBK 0x955C: a character whose second byte has the value of a backslash.
    const std::string name = "\x95\\";
    // The path holds the bytes 0x95 0x5C 0x5C 'z'. Splitting at the first 0x5C would cut the
    // character in half; only the second is a separator. This needs an ANSI code page that reads
    // 0x95 as a lead byte, as GBK does.
    EXPECT_TRUE(CreateFolderChain(log.context(), folder / (name + "\\z")));
    EXPECT_EQ(SearchOrder(folder.path()), std::vector<std::string>{name});
    EXPECT_EQ(SearchOrder(folder / name), std::vector<std::string>{"z"});
    EXPECT_EQ(log.Log(), "");
}

TEST(CreateFolderChain, LogsTheFolderThatCannotBeMade)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / "a file", "x"));
    // `failing` is the level the log must name, which need not be the whole path. For a
    // file\sub\deeper, the existing "a file" raises no error itself, then sub fails, and deeper is
    // never reported.
    struct Case {
        std::string path;
        std::string failing;
        int error;
    } cases[] = {
        // A file of that name is no folder, even where the path names it as one.
        {folder / "a file\\", folder / "a file\\", ERROR_ALREADY_EXISTS},
        {folder / "a file\\sub", folder / "a file\\sub", ERROR_PATH_NOT_FOUND},
        {folder / "a file\\sub\\deeper", folder / "a file\\sub", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        LogFolder log;
        EXPECT_FALSE(CreateFolderChain(log.context(), c.path)) << c.path;
        EXPECT_EQ(log.Log(), "Create Directory " + c.failing + " failed, error code: " + std::to_string(c.error) + "\r\n");
    }
}

TEST(RunAndWait, WaitsForTheProgramToEnd)
{
    TempFolder folder;
    const std::string done = folder / (std::string(kGbkFile) + " done.txt");
    // The child writes "done" only after 1500 ms, so a call that returned early would leave no
    // file for the next check to read.
    EXPECT_TRUE(RunAndWait(Quoted(ChildProgram()) + " wait 1500 " + Quoted(done)));
    EXPECT_EQ(ReadFileBytes(done), "done");

    // A program that cannot be started and an empty command line must both answer false.
    EXPECT_FALSE(RunAndWait(Quoted(folder / "missing.exe") + " wait 0"));
    EXPECT_FALSE(RunAndWait(""));
}

TEST(ShellRunAndWait, WaitsOnlyWhenAsked)
{
    UserRobot robot(OwnProcessBoxes());
    TempFolder folder;
    const std::string waited = folder / "waited for.txt";
    EXPECT_TRUE(ShellRunAndWait(Quoted(ChildProgram()), "wait 1500 " + Quoted(waited), true, true));
    EXPECT_EQ(ReadFileBytes(waited), "done");

    const std::string later = folder / (std::string(kGbkFile) + " later.txt");
    // The longer delay leaves time to see that the file is not there yet: the next check holds
    // only if the call comes back well within 3000 ms.
    EXPECT_TRUE(ShellRunAndWait(Quoted(ChildProgram()), "wait 3000 " + Quoted(later), true, false));
    EXPECT_FALSE(Exists(later));
    // Besides proving that the program really ran, this keeps the temporary folder in place until
    // the child has written to it.
    EXPECT_TRUE(AppearsWithin(later, 20000));
    EXPECT_TRUE(robot.Seen().empty());
}

TEST(ShellRunAndWait, FailuresShowABoxOnlyWhenAsked)
{
    TempFolder folder;
    const std::string missing = folder / "missing.exe";
    // Wine starts a Unix program from the shell but hands back no process to wait on.
    const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    // The box text shows which step failed: a missing program fails at the start whether or not
    // waiting was asked for, while the Unix program starts and fails only when there is something
    // to wait for. Without waiting, that same program answers true.
    struct Case {
        std::string file;
        bool showErrors;
        bool wait;
        bool answer;
        const char* box;  // nullptr: none
    } cases[] = {
        {missing, false, true, false, nullptr},
        {missing, true, true, false, "shell execute failed!"},
        {missing, true, false, false, "shell execute failed!"},
        {"Z:\\bin\\true", true, true, false, "wait failed!"},
        {"Z:\\bin\\true", false, true, false, nullptr},
        {"Z:\\bin\\true", true, false, true, nullptr},
    };
    for (const Case& c : cases) {
        // The Z: cases need Wine's drive mapping of the Unix root, so elsewhere they are passed
        // over.
        if (!wine && c.file[0] == 'Z') continue;
        // A new robot for each case, so that the count of boxes below covers this call alone.
        UserRobot robot(OwnProcessBoxes());
        EXPECT_EQ(ShellRunAndWait(c.file, "", c.showErrors, c.wait), c.answer) << c.file << " " << c.showErrors;
        std::vector<SeenBox> seen = robot.Seen();
        if (c.box == nullptr) {
            EXPECT_TRUE(seen.empty()) << c.file << " " << c.showErrors;
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.file;
        EXPECT_EQ(seen[0].caption, "error");
        EXPECT_EQ(seen[0].text, c.box);
        EXPECT_EQ(seen[0].icon, BoxIcon::Error);
    }
}

TEST(RunUnpack, WithoutTheSuitesRuntimeNothingRuns)
{
    LogFolder suite;
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / "a.pack.gz", "packed"));
    EXPECT_FALSE(RunUnpack(suite.context(), folder / "a.pack.gz", folder / "a.jar"));
    // No Jre folder was made under the install folder, so the tool is missing. The log must name
    // the full path at which it was looked for.
    EXPECT_EQ(suite.Log(), "File " + suite.path() + "\\Jre\\bin\\unpack200.exe does not exists\r\n");
    EXPECT_FALSE(Exists(folder / "a.jar"));
}

TEST(RunUnpack, RunsTheSuitesToolOnBothPathsAndWaits)
{
    LogFolder suite;
    ASSERT_TRUE(CreateFolders(suite.path() + "\\Jre\\bin"));
    // The child program is copied to the very path the previous test expects in the log, so
    // RunUnpack starts it in place of the real tool.
    ASSERT_TRUE(CopyFileA(ChildProgram().c_str(), (suite.path() + "\\Jre\\bin\\unpack200.exe").c_str(), FALSE));
    TempFolder folder;
    const std::string packed = folder / (std::string(kGbkFile) + " a.pack.gz");
    const std::string jar = folder / (std::string(kGbkFolder) + "\\a b.jar");
    // The folder for the jar is made beforehand, as copying a file into a missing folder would
    // fail.
    ASSERT_TRUE(CreateFolders(folder / kGbkFolder));
    ASSERT_TRUE(WriteFileBytes(packed, "packed bytes"));

    // Both paths hold a blank and GBK characters. If either were passed without quotes, the tool
    // would receive it in pieces and the copy would not appear at `jar`.
    EXPECT_TRUE(RunUnpack(suite.context(), packed, jar));
    // The stand-in copies its first argument to its second: both arrived whole, and the call
    // returned only when the tool had ended.
    EXPECT_EQ(ReadFileBytes(jar), "packed bytes");
    EXPECT_EQ(suite.Log(), "");
}

}  // namespace
