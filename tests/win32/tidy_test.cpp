// The cleanup library as the launcher uses it: the built TidyDll.dll copied as Tidy.dll beside a
// working folder in a temporary folder whose path holds a blank and GBK characters, run through
// the Wine machine's own RUNDLL32.exe with its current folder in the working folder. A stand-in
// for Patch.exe records how it was started. Each run checks what the library left of the working
// folder and of itself, and the host's exit code.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/win/unique_resource.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kRecordVariable[] = "TAVO_STANDIN_RECORD";
constexpr char kSleepVariable[] = "TAVO_STANDIN_SLEEP_MS";

// The library's pause before it starts Patch, less one step of a coarse tick clock.
constexpr DWORD kPauseMs = 2000;
constexpr DWORD kTickStepMs = 16;
// A run that has not ended by then hangs.
constexpr DWORD kRunLimitMs = 60000;

// "资料 夹", "深层.txt" and "乗.exe" in GBK. The second byte of "乗" is a backslash's.
constexpr char kGbkFolder[] = "\xd7\xca\xc1\xcf \xbc\xd0";
constexpr char kGbkFile[] = "\xc9\xee\xb2\xe3.txt";
constexpr char kBackslashTrailProgram[] = "\x81\x5c.exe";

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string SystemFolder()
{
    char folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder, length);
}

// One file or folder (a name ending in a backslash) of a test tree, with the attributes it gets.
struct Entry {
    std::string name;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
};

// Makes `entries` below `root`: each file holds its own name. Attributes are set after every
// entry is made, so that a read-only folder still receives its files.
void MakeTree(const std::string& root, const std::vector<Entry>& entries)
{
    std::vector<std::string> names;
    for (const Entry& entry : entries) names.push_back(entry.name);
    ::MakeTree(root, names);
    if (::testing::Test::HasFatalFailure()) return;
    for (const Entry& entry : entries) {
        if (entry.attributes == FILE_ATTRIBUTE_NORMAL) continue;
        std::string path = root + "\\" + entry.name;
        if (path.back() == '\\') path.pop_back();
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), entry.attributes)) << path;
    }
}

// What the stand-in wrote when it started: its command line, its current folder, its start tick.
struct StandInRecord {
    bool found = false;
    std::string commandLine;
    std::string currentFolder;
    DWORD startTick = 0;
};

StandInRecord ReadRecord(const std::string& path)
{
    StandInRecord record;
    const std::string text = ReadFileBytes(path);
    std::vector<std::string> lines;
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = text.find('\n', begin);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    if (lines.size() != 3) return record;
    record.found = true;
    record.commandLine = lines[0];
    record.currentFolder = lines[1];
    record.startTick = static_cast<DWORD>(std::stoul(lines[2]));
    return record;
}

// A temporary folder laid out as the launcher leaves it: Tidy.dll, the stand-in's record (outside
// the working folder, so that it outlives it) and the folders a test makes.
class HandOff {
public:
    HandOff()
    {
        ok_ = !root_.path().empty() && CopyFileA(WindowsPathOfHostFile(TIDY_DLL).c_str(), library().c_str(), FALSE);
        SetEnvironmentVariableA(kRecordVariable, record().c_str());
        SetEnvironmentVariableA(kSleepVariable, nullptr);
    }
    ~HandOff()
    {
        SetEnvironmentVariableA(kRecordVariable, nullptr);
        SetEnvironmentVariableA(kSleepVariable, nullptr);
    }

    bool ok() const { return ok_; }
    const std::string& root() const { return root_.path(); }
    std::string operator/(const std::string& name) const { return root_ / name; }
    std::string library() const { return root_ / "Tidy.dll"; }
    std::string record() const { return root_ / "record.txt"; }

    // Makes the folder `name` with the stand-in in it under `program` and the entries of `tree`.
    void MakeWorkingFolder(const std::string& name, const std::string& program, const std::vector<Entry>& tree) const
    {
        const std::string folder = root_ / name;
        ASSERT_TRUE(CreateFolders(folder)) << folder;
        ASSERT_TRUE(CopyFileA(WindowsPathOfHostFile(PATCH_STANDIN_EXE).c_str(), (folder + "\\" + program).c_str(),
                              FALSE))
            << folder;
        MakeTree(folder, tree);
    }

    // Starts RUNDLL32.exe "<Tidy.dll>",MagicDel <command> in `currentFolder`, as the launcher does.
    std::unique_ptr<ChildProcess> Start(const std::string& command, const std::string& currentFolder)
    {
        const std::string commandLine =
            "\"" + SystemFolder() + "\\rundll32.exe\" \"" + library() + "\",MagicDel " + command;
        startTick_ = GetTickCount();
        return std::make_unique<ChildProcess>(commandLine, false, currentFolder);
    }

    DWORD startTick() const { return startTick_; }

    // The command line the stand-in sees when `command` is started directly from `currentFolder`:
    // what Patch must see when the library starts the command unchanged. (Wine quotes a program
    // path with blanks that the command leaves unquoted; Windows hands the text over as it is.)
    std::string CommandLineSeenBy(const std::string& command, const std::string& currentFolder) const
    {
        const std::string reference = root_ / "reference.txt";
        SetEnvironmentVariableA(kRecordVariable, reference.c_str());
        // A relative program is found from the starting process's own current folder, as it is
        // from the host's.
        char testFolder[MAX_PATH + 1] = {};
        GetCurrentDirectoryA(sizeof testFolder, testFolder);
        SetCurrentDirectoryA(currentFolder.c_str());
        ChildProcess(command, false, currentFolder).Wait(kRunLimitMs);
        SetCurrentDirectoryA(testFolder);
        SetEnvironmentVariableA(kRecordVariable, record().c_str());
        const StandInRecord seen = ReadRecord(reference);
        DeleteFileA(reference.c_str());
        return seen.found ? seen.commandLine : "(not started directly: " + command + ")";
    }

private:
    TempFolder root_;
    bool ok_ = false;
    DWORD startTick_ = 0;
};

// A finished hand-off: the host's exit code and how long it ran.
struct Ended {
    int exitCode = ChildProcess::kNoExitCode;
    DWORD elapsedMs = 0;
};

Ended RunToEnd(HandOff& handOff, const std::string& command, const std::string& currentFolder)
{
    const std::unique_ptr<ChildProcess> host = handOff.Start(command, currentFolder);
    Ended ended;
    ended.exitCode = host->Wait(kRunLimitMs);
    ended.elapsedMs = GetTickCount() - handOff.startTick();
    return ended;
}

// Every entry of a test tree below a working folder, as a file with its bytes or a folder.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> seen = FilesBelow(folder);
    WIN32_FIND_DATAA entry;
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        UniqueFindHandle search(FindFirstFileA((folder + "\\" + relative + "*").c_str(), &entry));
        if (!search) continue;
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == ".." || !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            seen[relative + name + "\\"] = "(folder)";
            pending.push_back(relative + name + "\\");
        } while (FindNextFileA(search.get(), &entry));
    }
    return seen;
}

// The tree every working folder of the table holds besides the stand-in: the files of a pack,
// GBK names, an empty folder.
std::vector<Entry> PackTree()
{
    return {{"patch.ini"},
            {"patchlang.zh_CN.ini"},
            {std::string("resource\\HelpFiles\\") + kGbkFile},
            {std::string("resource\\") + kGbkFolder + "\\a.txt"},
            {"empty\\"}};
}

// How the command names the stand-in in the working folder `work`.
enum class Command {
    Plain,            // <work>\Patch.exe -auto, as the launcher writes it
    Quoted,           // "<work>\Patch.exe" -auto
    NoBackslash,      // Patch.exe -auto: found in the current folder, names no folder
    Relative,         // <name>\Patch.exe -auto, started from the folder above
    Missing,          // <work>\Missing.exe -auto: cannot be started
    BackslashTrail,   // <work>\乗.exe -auto: the program's name ends in a backslash's byte
};

// What the run leaves of the working folder.
enum class Left {
    Nothing,     // the folder is gone with everything in it
    Everything,  // the folder is exactly as it was
    Listed,      // only the entries of `left` (and the folder) stay
};

struct HandOffCase {
    const char* name;
    const char* folder;  // the working folder's name beside Tidy.dll
    Command command;
    std::vector<Entry> extra;  // entries besides PackTree()
    Left left;
    std::vector<std::string> listed;  // for Left::Listed: every entry that stays
};

std::string ProgramOf(Command command)
{
    if (command == Command::BackslashTrail) return kBackslashTrailProgram;
    return "Patch.exe";
}

std::string CommandText(Command command, const std::string& work, const std::string& name)
{
    switch (command) {
    case Command::Plain: return work + "\\Patch.exe -auto";
    case Command::Quoted: return "\"" + work + "\\Patch.exe\" -auto";
    case Command::NoBackslash: return "Patch.exe -auto";
    case Command::Relative: return name + "\\Patch.exe -auto";
    case Command::Missing: return work + "\\Missing.exe -auto";
    case Command::BackslashTrail: return work + "\\" + kBackslashTrailProgram + " -auto";
    }
    return std::string();
}

TEST(MagicDel, RemovesTheWorkingFolderOnlyAfterPatchAndThenItself)
{
    const HandOffCase cases[] = {
        {"the launcher's command", "TavoPatch123", Command::Plain, {}, Left::Nothing, {}},
        {"a quoted program path", "TavoPatch0", Command::Quoted, {}, Left::Nothing, {}},
        {"a working folder's name in other letter case", "tavopatch32767", Command::Plain, {}, Left::Nothing, {}},
        {"a program name whose last byte is a backslash's", "TavoPatch5", Command::BackslashTrail, {},
         Left::Nothing, {}},
        {"read-only, hidden and system entries", "TavoPatch77", Command::Plain,
         {{"locked.txt", FILE_ATTRIBUTE_READONLY},
          {"hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
          {"sealed\\inner.txt", FILE_ATTRIBUTE_READONLY},
          {"sealed\\", FILE_ATTRIBUTE_READONLY}},
         Left::Nothing, {}},
        {"a program that cannot be started", "TavoPatch9", Command::Missing, {}, Left::Nothing, {}},
        {"names that begin with a dot", "TavoPatch44", Command::Plain,
         {{"kept\\.keep"}, {"kept\\gone.txt"}, {"kept\\gone\\deep.txt"}, {"other\\gone.txt"}},
         Left::Listed, {"kept\\", "kept\\.keep"}},
        {"a command without a backslash", "TavoPatch8", Command::NoBackslash, {}, Left::Everything, {}},
        {"a relative working folder", "TavoPatch6", Command::Relative, {}, Left::Everything, {}},
        {"a folder of another name", "Other", Command::Plain, {}, Left::Everything, {}},
        {"a name without digits", "TavoPatchX", Command::Quoted, {}, Left::Everything, {}},
        {"digits followed by more", "TavoPatch12a", Command::Plain, {}, Left::Everything, {}},
    };
    for (const HandOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        HandOff handOff;
        ASSERT_TRUE(handOff.ok());
        std::vector<Entry> tree = PackTree();
        tree.insert(tree.end(), c.extra.begin(), c.extra.end());
        handOff.MakeWorkingFolder(c.folder, ProgramOf(c.command), tree);
        const std::string work = handOff / c.folder;
        const std::map<std::string, std::string> before = Snapshot(work);
        const std::string command = CommandText(c.command, work, c.folder);
        // A relative command is started from the folder above, where its folder is found.
        const std::string currentFolder = c.command == Command::Relative ? handOff.root() : work;

        const std::string seenDirectly =
            c.command == Command::Missing ? std::string() : handOff.CommandLineSeenBy(command, currentFolder);

        const Ended ended = RunToEnd(handOff, command, currentFolder);

        EXPECT_EQ(ended.exitCode, 0);
        EXPECT_FALSE(Exists(handOff.library())) << "the library is still there";
        const StandInRecord record = ReadRecord(handOff.record());
        if (c.command == Command::Missing) {
            EXPECT_FALSE(record.found);
            EXPECT_GE(ended.elapsedMs, kPauseMs - kTickStepMs) << "the folder went before the pause was over";
        } else {
            EXPECT_TRUE(record.found) << "Patch was not started";
            EXPECT_EQ(record.commandLine, seenDirectly);
            EXPECT_EQ(record.currentFolder, currentFolder);
            EXPECT_GE(record.startTick - handOff.startTick(), kPauseMs - kTickStepMs)
                << "Patch was started before the launcher had time to end";
        }
        switch (c.left) {
        case Left::Nothing: EXPECT_FALSE(Exists(work)) << "the working folder is still there"; break;
        case Left::Everything: EXPECT_EQ(Snapshot(work), before); break;
        case Left::Listed: {
            std::map<std::string, std::string> expected;
            for (const std::string& name : c.listed) expected[name] = before.at(name);
            EXPECT_EQ(Snapshot(work), expected);
            EXPECT_TRUE(Exists(work));
            break;
        }
        }
    }
}

TEST(MagicDel, KeepsTheWorkingFolderWhilePatchRuns)
{
    HandOff handOff;
    ASSERT_TRUE(handOff.ok());
    handOff.MakeWorkingFolder("TavoPatch31", "Patch.exe", PackTree());
    const std::string work = handOff / "TavoPatch31";
    const std::map<std::string, std::string> before = Snapshot(work);
    constexpr DWORD kPatchRunsMs = 3000;
    SetEnvironmentVariableA(kSleepVariable, std::to_string(kPatchRunsMs).c_str());

    const std::unique_ptr<ChildProcess> host = handOff.Start(work + "\\Patch.exe -auto", work);
    ASSERT_TRUE(host->started());
    StandInRecord record;
    for (DWORD waited = 0; !record.found && waited < kRunLimitMs; waited += 50) {
        Sleep(50);
        record = ReadRecord(handOff.record());
    }
    ASSERT_TRUE(record.found) << "Patch was not started";
    // Patch is asleep now: the library waits for it and has touched nothing yet.
    EXPECT_TRUE(host->running());
    EXPECT_EQ(Snapshot(work), before);
    EXPECT_TRUE(Exists(handOff.library()));

    EXPECT_EQ(host->Wait(kRunLimitMs), 0);
    EXPECT_GE(GetTickCount() - record.startTick, kPatchRunsMs - kTickStepMs) << "the library did not wait for Patch";
    EXPECT_FALSE(Exists(work));
    EXPECT_FALSE(Exists(handOff.library()));
}

TEST(MagicDel, RemovesALinkInsideTheWorkingFolderAndNotWhatItPointsTo)
{
    HandOff handOff;
    ASSERT_TRUE(handOff.ok());
    handOff.MakeWorkingFolder("TavoPatch52", "Patch.exe", PackTree());
    const std::string work = handOff / "TavoPatch52";
    const std::string outside = handOff / "outside";
    MakeTree(outside, {{"kept.txt", FILE_ATTRIBUTE_READONLY}, {"inner\\deep.txt"}, {"empty\\"}});
    const std::map<std::string, std::string> outsideBefore = Snapshot(outside);
    const std::string link = work + "\\resource\\link to outside";
    HostLink made(outside, link);
    if (!made.made()) GTEST_SKIP() << "no link could be made on this machine";

    const Ended ended = RunToEnd(handOff, work + "\\Patch.exe -auto", work);

    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_FALSE(Exists(handOff.library()));
    // Not entered, and the read-only attribute of what it points to not cleared through it.
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    EXPECT_EQ(GetFileAttributesA((outside + "\\kept.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (Exists(link)) {
        // Wine removes no link made on the Linux side through Win32 calls (its RemoveDirectory acts
        // on the folder the link names, which is not empty): the link stays, and with it the
        // folders above it. Everything else went.
        EXPECT_EQ(Snapshot(work), (std::map<std::string, std::string>{{"resource\\", "(folder)"},
                                                                       {"resource\\link to outside\\", "(folder)"},
                                                                       {"resource\\link to outside\\empty\\", "(folder)"},
                                                                       {"resource\\link to outside\\inner\\", "(folder)"},
                                                                       {"resource\\link to outside\\inner\\deep.txt",
                                                                        "inner\\deep.txt"},
                                                                       {"resource\\link to outside\\kept.txt",
                                                                        "kept.txt"}}));
    } else {
        EXPECT_FALSE(Exists(work));
    }
    SetFileAttributesA((outside + "\\kept.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(MagicDel, LeavesAWorkingFolderThatIsALinkAlone)
{
    HandOff handOff;
    ASSERT_TRUE(handOff.ok());
    handOff.MakeWorkingFolder("elsewhere", "Patch.exe", PackTree());
    const std::string target = handOff / "elsewhere";
    const std::map<std::string, std::string> before = Snapshot(target);
    const std::string work = handOff / "TavoPatch64";
    HostLink made(target, work);
    if (!made.made()) GTEST_SKIP() << "no link could be made on this machine";

    const Ended ended = RunToEnd(handOff, work + "\\Patch.exe -auto", work);

    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_FALSE(Exists(handOff.library()));
    EXPECT_TRUE(ReadRecord(handOff.record()).found) << "Patch was not started";
    EXPECT_TRUE(Exists(work));
    EXPECT_EQ(Snapshot(target), before);
}

TEST(MagicDel, IsTheOneExportAtOrdinalOne)
{
    UniqueModule library(LoadLibraryA(WindowsPathOfHostFile(TIDY_DLL).c_str()));
    ASSERT_TRUE(library) << TIDY_DLL;
    const FARPROC byName = GetProcAddress(library.get(), "MagicDel");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(GetProcAddress(library.get(), MAKEINTRESOURCEA(1)), byName);
    EXPECT_EQ(GetProcAddress(library.get(), MAKEINTRESOURCEA(2)), nullptr);
}

}  // namespace
