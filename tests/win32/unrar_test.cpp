// UnRAR.exe as the launcher runs it: a real child process on the Wine bench, on archives the test
// writes with the codec (good ones and hostile ones) and on the sample payload that the build
// packed with rarpack. Each run's exit code, its console message and the files it left are checked.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/win/unique_resource.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"
#include "tools/rarformat/rar_format.h"
#include "tools/rarformat/rar_names.h"
#include "tools/unrar/exit_codes.h"

namespace {

// Gives the exit code as the plain int that RunResult carries, so that both sides of a comparison
// have one type.
constexpr int Code(ExitCode code)
{
    return static_cast<int>(code);
}

// 2005-03-05 13:01:02 and 2019-11-20 08:30:00 as DOS times (local wall-clock time).
const std::uint32_t kTime2005 = rar::DosTimeFromFields(2005, 3, 5, 13, 1, 2);
const std::uint32_t kTime2019 = rar::DosTimeFromFields(2019, 11, 20, 8, 30, 0);

// GBK names: 资源 文件 (with a blank), 说明.txt, and 嘰 (87 5C), whose second byte is '\'.
const std::string kChineseFolder = "\xD7\xCA\xD4\xB4 \xCE\xC4\xBC\xFE";
const std::string kChineseFile = "\xCB\xB5\xC3\xF7.txt";
// Where names are scanned byte by byte, the 5C looks like a folder break in the middle of this
// character. The good pack uses it at the start of a folder name, where a split there would leave
// a stray folder named by the lone byte 87.
const std::string kBackslashTrail = "\x87\x5C";

// What one run of the program gave. exitCode is set only after the process has ended by itself, so
// the early returns of RunCommand hand back -1, and output may then hold what had been read so
// far.
struct RunResult {
    int exitCode = -1;   // -1: not started, or ended by the test
    std::string output;  // standard output and error, in the ANSI code page
};

// Runs `commandLine` with standard output and error on one pipe and standard input on a pipe that
// never gets a byte, so that an extractor that asked anything would hang (and be ended) here.
RunResult RunCommand(const std::string& commandLine)
{
    RunResult run;
    // TRUE makes both ends of each pipe inheritable. The two ends that belong to this side are
    // taken out of that again below.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return run;
    // The owners close the handles on every way out of this function, including a failure to make
    // the second pipe.
    UniqueHandle outReadOwner(outRead), outWriteOwner(outWrite);
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) return run;
    UniqueHandle inReadOwner(inRead), inWriteOwner(inWrite);
    // CreateProcessA is called with handle inheritance on, which passes on every inheritable
    // handle. After these two calls the child gets outWrite and inRead but not the ends used on
    // this side.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Without this flag the three standard handles in the structure are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    // Sharing one pipe puts error messages and normal output into one string in the order they
    // were written, so the tests search a single text.
    startup.hStdError = outWrite;
    PROCESS_INFORMATION started = {};
    // CreateProcessA takes a pointer to a writable command line, so it gets a copy of the const
    // argument.
    std::string line = commandLine;
    // With no application name given, Windows takes the program from the start of the command
    // line. That lets the CommandLines test run the program both with and without quotes around
    // its path.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        // ADD_FAILURE records the failure without returning. The ASSERT macros cannot be used
        // here, because they need a function that returns void.
        ADD_FAILURE() << "cannot start " << commandLine << ": error " << GetLastError();
        return run;
    }
    UniqueProcessInformation process(started);
    // ReadFile reports the end of the output only when the last handle to the write end is closed.
    // If this copy stayed open, the loop below would wait for ever after the child had ended.
    // inWriteOwner is kept on purpose: closing it would give the child an end of input instead of
    // silence.
    outWriteOwner.reset();
    inReadOwner.reset();
    char buffer[4096];
    // The pipe is emptied before the wait for the process, because a child that fills the pipe
    // buffer blocks until someone reads it. The loop ends when ReadFile fails on the closed pipe.
    DWORD got = 0;
    while (ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
    if (WaitForSingleObject(process.process(), 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.process(), 1);
        ADD_FAILURE() << "the extractor did not end: " << commandLine;
        return run;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.process(), &code);
    run.exitCode = static_cast<int>(code);
    return run;
}

std::string UnrarExe()
{
    // UNRAR_EXE is a path on the host, so it has to be turned into one that Windows calls
    // understand before it can go into a command line.
    return WindowsPathOfHostFile(UNRAR_EXE);
}

// `UnRAR.exe x "archive" "destination"`, every path quoted as the launcher quotes them.
RunResult Extract(const std::string& archive, const std::string& destination, const std::string& exe = UnrarExe())
{
    // The paths go between the quotes unchanged. A destination passed here should not end in a
    // backslash, since backslash and quote together have a meaning of their own in argument
    // parsing; the CommandLines test covers that form.
    return RunCommand("\"" + exe + "\" x \"" + archive + "\" \"" + destination + "\"");
}

// Encodes the entries, writes them as `name` in the folder and returns the full path. A failed
// write is recorded but does not stop the caller, as EXPECT works in a function that returns a
// value and ASSERT does not.
std::string WriteArchive(const TempFolder& folder, const std::string& name, const std::vector<rar::ArchiveEntry>& entries)
{
    const std::string path = folder / name;
    EXPECT_TRUE(WriteFileBytes(path, rar::EncodeArchive(entries)));
    return path;
}

// The local wall-clock time of `path`'s last write, as "YYYY-MM-DD hh:mm:ss".
std::string LocalWriteTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // The word is compared with an expected time like any other result, so a missing file shows up
    // as a readable mismatch.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return "missing";
    FILETIME local = {};
    SYSTEMTIME t = {};
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &t);
    // The text needs 20 bytes: 19 characters, as in "2005-03-05 13:01:02", and the terminator.
    char text[32];
    wsprintfA(text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// A pack that mixes the shapes an extractor must handle. Attributes are 0x10 for folders, 0x20 for
// files and 0x21 for the read-only one. The outer Chinese folder comes before its content and has
// an own date, which later writes into it would disturb. "resource/zero.bin" has a forward slash,
// no data and no entry for its folder, so the extractor has to make that folder itself.
std::vector<rar::ArchiveEntry> GoodPack()
{
    return {
        rar::Folder(kChineseFolder, 0x10, kTime2019),
        rar::Folder(kChineseFolder + "\\" + kBackslashTrail + " sub", 0x10, kTime2005),
        rar::StoredFile(kChineseFolder + "\\" + kBackslashTrail + " sub\\data.bin", PatternBytes(2500000, 1), 0x20,
                        kTime2005),
        rar::StoredFile(kChineseFolder + "\\" + kChineseFile, "\xCB\xB5\xC3\xF7\r\n", 0x21, kTime2019),
        rar::Folder("empty", 0x10, kTime2005),
        rar::StoredFile("patch.ini", "[version]\r\nnew_tvo_version=0\r\n", 0x20, kTime2005),
        rar::StoredFile("resource/zero.bin", "", 0x20, kTime2019),
    };
}

// The files of GoodPack in the form FilesBelow returns for a folder on disk: relative path to
// content. Folder entries are left out, so "empty" has to be checked separately.
std::map<std::string, std::string> GoodPackFiles()
{
    std::map<std::string, std::string> files;
    for (const rar::ArchiveEntry& entry : GoodPack()) {
        // Keys use backslashes like the paths found on disk: "resource/zero.bin" becomes
        // "resource\zero.bin".
        if (!entry.header.isFolder) files[rar::WithBackslashes(entry.header.name)] = entry.data;
    }
    return files;
}

TEST(Unrar, AGoodArchiveExtractsByteForByteWithTimesAndAttributes)
{
    TempFolder folder;
    // The extractor runs from a folder with a blank and Chinese characters, as from the
    // launcher's working folder.
    const std::string exe = folder / "UnRAR.exe";
    // Stops the test on failure, since the run below starts this copy. FALSE lets the copy replace
    // an existing file.
    ASSERT_TRUE(CopyFileA(UnrarExe().c_str(), exe.c_str(), FALSE));
    const std::string archive = WriteArchive(folder, "patch.rar", GoodPack());
    // Nothing here creates either level, so the extractor has to make both.
    const std::string destination = folder / ("\xC4\xBF\xB1\xEA \xCE\xC4\xBC\xFE\xBC\xD0\\deeper");  // 目标 文件夹, two levels

    const RunResult run = Extract(archive, destination, exe);
    ASSERT_EQ(run.exitCode, Code(ExitCode::kSuccess)) << run.output;
    // Comparing whole maps catches files too many as well as files missing or changed.
    EXPECT_EQ(FilesBelow(destination), GoodPackFiles());

    // One row for each entry of GoodPack, folders included, with the path as it stands below the
    // destination.
    struct Expected {
        std::string name;
        std::string time;
        DWORD attributes;
    } expected[] = {
        {"patch.ini", "2005-03-05 13:01:02", FILE_ATTRIBUTE_ARCHIVE},
        {kChineseFolder + "\\" + kChineseFile, "2019-11-20 08:30:00", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {kChineseFolder + "\\" + kBackslashTrail + " sub\\data.bin", "2005-03-05 13:01:02", FILE_ATTRIBUTE_ARCHIVE},
        {"resource\\zero.bin", "2019-11-20 08:30:00", FILE_ATTRIBUTE_ARCHIVE},
        // Folders get their times after their content went in.
        {kChineseFolder, "2019-11-20 08:30:00", FILE_ATTRIBUTE_DIRECTORY},
        {kChineseFolder + "\\" + kBackslashTrail + " sub", "2005-03-05 13:01:02", FILE_ATTRIBUTE_DIRECTORY},
        {"empty", "2005-03-05 13:01:02", FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const Expected& e : expected) {
        const std::string path = destination + "\\" + e.name;
        EXPECT_EQ(LocalWriteTime(path), e.time) << e.name;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // Only the read-only and directory bits are compared; the archive bit in the table plays
        // no part. The read-only row gives 0x21 & 0x11 = 0x01 and a folder gives 0x10. A missing
        // path returns INVALID_FILE_ATTRIBUTES with all bits set, which gives 0x11 and matches no
        // row.
        EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY), e.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            << e.name;
    }
    // The Chinese names are the characters themselves, whatever the ANSI code page: read back
    // through the wide API.
    const std::wstring wideFile = L"\x8D44\x6E90 \x6587\x4EF6\\\x8BF4\x660E.txt";
    wchar_t wideDestination[MAX_PATH] = {};
    // The conversion names code page 936 outright instead of the ANSI page. The length -1 means
    // that the input ends at its terminator, which is converted too.
    MultiByteToWideChar(936, 0, destination.c_str(), -1, wideDestination, MAX_PATH);
    EXPECT_NE(GetFileAttributesW((std::wstring(wideDestination) + L"\\" + wideFile).c_str()), INVALID_FILE_ATTRIBUTES);
    // U+5630 is the single character that the bytes 87 5C stand for. A name that had been cut at
    // the 5C would not be found under this path.
    EXPECT_NE(GetFileAttributesW((std::wstring(wideDestination) + L"\\\x8D44\x6E90 \x6587\x4EF6\\\x5630 sub").c_str()),
              INVALID_FILE_ATTRIBUTES);
    // Windows refuses to delete a read-only file, so the attribute is cleared before the temporary
    // folder goes.
    SetFileAttributesA((destination + "\\" + kChineseFolder + "\\" + kChineseFile).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Unrar, ExistingFilesAreOverwrittenReadOnlyOnesToo)
{
    TempFolder folder;
    const std::string archive = WriteArchive(folder, "patch.rar", GoodPack());
    // The destination is filled beforehand with two files that the archive also holds. Both are
    // made read-only, while the archive marks only the Chinese one so, which tests clearing the
    // attribute as well as setting it.
    const std::string destination = folder / "work";
    ASSERT_TRUE(CreateFolders(destination + "\\" + kChineseFolder));
    ASSERT_TRUE(WriteFileBytes(destination + "\\patch.ini", "old descriptor"));
    // The old text has 19 bytes and the archive's file has 6, so an overwrite that did not shorten
    // the file would leave a tail that the content check finds.
    ASSERT_TRUE(WriteFileBytes(destination + "\\" + kChineseFolder + "\\" + kChineseFile, "old text, read-only"));
    ASSERT_TRUE(SetFileAttributesA((destination + "\\patch.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesA((destination + "\\" + kChineseFolder + "\\" + kChineseFile).c_str(), FILE_ATTRIBUTE_READONLY));
    // A read-only file really refuses writes on the bench.
    ASSERT_FALSE(WriteFileBytes(destination + "\\patch.ini", "x"));

    const RunResult first = Extract(archive, destination);
    EXPECT_EQ(first.exitCode, Code(ExitCode::kSuccess)) << first.output;
    EXPECT_EQ(FilesBelow(destination), GoodPackFiles());
    // A second run into the same folder, whose files are now the archive's (one read-only).
    const RunResult second = Extract(archive, destination);
    EXPECT_EQ(second.exitCode, Code(ExitCode::kSuccess)) << second.output;
    EXPECT_EQ(FilesBelow(destination), GoodPackFiles());
    EXPECT_TRUE(GetFileAttributesA((destination + "\\patch.ini").c_str()) & FILE_ATTRIBUTE_ARCHIVE);
    // The attributes must come from the archive entry (0x20), not from the read-only file that
    // stood there. This check also covers a missing file: INVALID_FILE_ATTRIBUTES has all bits
    // set, so it would pass the line above but fail here.
    EXPECT_FALSE(GetFileAttributesA((destination + "\\patch.ini").c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((destination + "\\" + kChineseFolder + "\\" + kChineseFile).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A folder without blanks below the user's temporary folder, for unquoted command lines.
class PlainFolder {
public:
    // Creates the folder at once; the destructor removes it with its content. The name depends
    // only on the process id, so runs in different processes stay apart, but two objects alive in
    // one process would share a folder and the first to go would remove it for both.
    PlainFolder()
    {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA returns a path that ends in a backslash, so the name can follow directly.
        path_ = std::string(temp) + "unrar_plain_" + std::to_string(GetCurrentProcessId());
        CreateFolders(path_);
    }
    ~PlainFolder() { RemoveTree(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(Unrar, CommandLines)
{
    PlainFolder plain;
    // The temporary path may contain a blank, for example from a user name. The unquoted cases
    // would then split into more arguments and fail for the wrong reason, so the test stops here.
    ASSERT_EQ(plain.path().find(' '), std::string::npos) << plain.path();
    const std::vector<rar::ArchiveEntry> pack = {rar::StoredFile("a\\b.txt", "content", 0x20, kTime2005)};
    const std::string archive = plain.path() + "\\p.rar";
    ASSERT_TRUE(WriteFileBytes(archive, rar::EncodeArchive(pack)));
    const std::string exe = UnrarExe();
    // One command line and what must come of it. In the case with the trailing backslash the line
    // ends in \d3\" and the usual C runtime rules read \" as a literal quote within the argument,
    // yet the files are expected in plain d3. Each case has a destination of its own.
    struct Case {
        const char* what;
        std::string arguments;  // after the program
        // Where the files must appear, or for a failing case, the folder that must not have been
        // created.
        std::string destination;
        int exitCode;
    } cases[] = {
        {"everything quoted", "x \"" + archive + "\" \"" + plain.path() + "\\d1\"", plain.path() + "\\d1", 0},
        {"nothing quoted", "x " + archive + " " + plain.path() + "\\d2", plain.path() + "\\d2", 0},
        {"quoted destination with a trailing backslash", "x \"" + archive + "\" \"" + plain.path() + "\\d3\\\"",
         plain.path() + "\\d3", 0},
        {"upper-case command", "X " + archive + " " + plain.path() + "\\d4", plain.path() + "\\d4", 0},
        {"no arguments", "", plain.path() + "\\d5", Code(ExitCode::kUsage)},
        {"another command", "e " + archive + " " + plain.path() + "\\d6", plain.path() + "\\d6", Code(ExitCode::kUsage)},
        {"no destination", "x " + archive, plain.path() + "\\d7", Code(ExitCode::kUsage)},
        {"one argument too many", "x " + archive + " " + plain.path() + "\\d8 more", plain.path() + "\\d8",
         Code(ExitCode::kUsage)},
        {"an archive that is not there", "x " + plain.path() + "\\missing.rar " + plain.path() + "\\d9",
         plain.path() + "\\d9", Code(ExitCode::kOpenError)},
    };
    for (const Case& c : cases) {
        // Every case runs twice, with the program's path quoted and bare, since the program has to
        // find where its own name ends before it reaches its arguments.
        for (const std::string& program : {"\"" + exe + "\"", exe}) {
            const RunResult run = RunCommand(program + (c.arguments.empty() ? "" : " " + c.arguments));
            EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.output;
            if (c.exitCode == 0) {
                EXPECT_EQ(ReadFileBytes(c.destination + "\\a\\b.txt"), "content") << c.what;
            } else {
                // A failing run must say something under the program's own prefix.
                EXPECT_NE(run.output.find("UnRAR: "), std::string::npos) << c.what;
                // No failing case may leave the destination behind, not even the one whose
                // arguments are right but whose archive is missing. Creating the folder before
                // opening the archive would break this.
                EXPECT_EQ(GetFileAttributesA(c.destination.c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
            }
            // The second form of the same case needs a clean start. A b.txt left by the first run
            // would let the second pass without having extracted anything.
            RemoveTree(c.destination);
        }
    }
}

// What a hostile or broken archive must not leave: a file under the name of the failed entry,
// a temporary beside it, or anything outside the destination.
struct HostileCase {
    const char* what;
    // A function rather than the bytes, so that an archive, some of them megabytes long, is built
    // only when its case runs.
    std::function<std::string()> archive;       // the bytes
    int exitCode;
    std::string message;                        // part of the console message
    // Left empty where no entry can be named, such as a damaged header or an archive without
    // entries; the check for the name is then skipped.
    std::string entry;                          // the entry the message names (GBK)
    // Empty for every case but the data CRC mismatch, although a good entry comes first in most of
    // the archives. The extractor therefore has to find faults in names and headers, and a cut
    // archive, before it writes its first file. Wrong data shows only during extraction, when
    // good.txt is already in place.
    std::map<std::string, std::string> written; // what the destination holds afterwards
};

// Works on its own copy and returns it. Flipping one bit guarantees that the byte differs from
// before; `at` must lie within the bytes.
std::string WithFlippedByte(std::string bytes, std::size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

TEST(Unrar, HostileAndBrokenArchivesWriteNothingUnderARealName)
{
    const rar::ArchiveEntry good = rar::StoredFile("good.txt", "good", 0x20, kTime2005);
    // A folder beside the destination that the loop really creates. With the destination at
    // folder\dest, "..\" leads to folder, and "a\..\..\" goes into a, back to dest and up to
    // folder as well. An extractor that followed these names would find an existing folder to
    // write into.
    const std::string outsideName = "\xCD\xE2\xC3\xE6";  // 外面
    const std::string evil = "evil " + kChineseFile;
    // Puts the harmless entry first, so that anything extracted before the refusal shows up as
    // good.txt.
    auto pack = [good](rar::ArchiveEntry hostile) { return rar::EncodeArchive({good, hostile}); };
    auto file = [](const std::string& name) { return rar::StoredFile(name, "planted", 0x20, kTime2005); };

    const HostileCase cases[] = {
        {"a parent component", [&] { return pack(file("..\\" + outsideName + "\\" + evil)); },
         Code(ExitCode::kUnsafeEntry), "unsafe name", "..\\" + outsideName + "\\" + evil, {}},
        {"a parent component deeper down", [&] { return pack(file("a\\..\\..\\" + outsideName + "\\" + evil)); },
         Code(ExitCode::kUnsafeEntry), "\"..\"", "a\\..\\..\\" + outsideName + "\\" + evil, {}},
        {"an absolute path", [&] { return pack(file("\\tavo_unrar_evil.txt")); }, Code(ExitCode::kUnsafeEntry),
         "absolute path", "\\tavo_unrar_evil.txt", {}},
        {"a drive letter", [&] { return pack(file("C:\\tavo_unrar_evil.txt")); }, Code(ExitCode::kUnsafeEntry),
         "drive letter", "C:\\tavo_unrar_evil.txt", {}},
        {"a drive-relative path", [&] { return pack(file("C:tavo_unrar_evil.txt")); }, Code(ExitCode::kUnsafeEntry),
         "drive letter", "C:tavo_unrar_evil.txt", {}},
        {"a device name", [&] { return pack(file("sub\\NUL.txt")); }, Code(ExitCode::kUnsafeEntry), "device name",
         "sub\\NUL.txt", {}},
        {"a header CRC mismatch",
         [&] {
             const std::string bytes = pack(file("second.txt"));
             // The first entry takes up its header and the 4 bytes of "good", so this sum is the
             // offset at which the second header starts.
             const std::size_t second = rar::EncodeArchiveStart().size() + rar::EncodeFileHeader(good.header).size() + 4;
             // The attributes change from 0x20 to 0x30, which is still a plausible value, so the
             // header's checksum is what gives the damage away.
             return WithFlippedByte(bytes, second + 28);  // the second entry's attributes
         },
         Code(ExitCode::kFatal), "CRC", "", {}},
        {"a data CRC mismatch",
         [&] {
             rar::ArchiveEntry damaged = rar::StoredFile(evil, PatternBytes(3000000, 2), 0x20, kTime2005);
             // The change is made after StoredFile has built the entry, and in the last of the
             // 3000000 bytes, so nearly all of the data has been handled before the mismatch can
             // show.
             damaged.data[2999999] = static_cast<char>(damaged.data[2999999] ^ 1);
             return pack(damaged);
         },
         Code(ExitCode::kCrcError), "CRC", evil, {{"good.txt", "good"}}},
        {"an archive cut in an entry's data",
         [&] {
             const std::string bytes = pack(rar::StoredFile(evil, PatternBytes(100000, 3), 0x20, kTime2005));
             // The 5000 bytes taken off the end reach well into the 100000 bytes of data. The
             // entry's header stays whole, which is why the message can still name the entry.
             return bytes.substr(0, bytes.size() - 5000);
         },
         Code(ExitCode::kFatal), "cut short", evil, {}},
        {"an archive cut in a header", [&] { return pack(file(evil)).substr(0, rar::EncodeArchiveStart().size() + 60); },
         Code(ExitCode::kFatal), "cut short", "", {}},
        {"a compressed entry",
         [&] {
             rar::ArchiveEntry compressed = file(evil);
             // Only the header claims compression; the data stays as stored. The refusal has to
             // come from the header.
             compressed.header.method = 0x33;
             return pack(compressed);
         },
         Code(ExitCode::kFatal), "rarpack", evil, {}},
        {"an encrypted entry",
         [&] {
             rar::ArchiveEntry encrypted = file(evil);
             // As with the compressed entry, only the header is changed and the data stays
             // readable.
             encrypted.header.extraFlags = rar::kFileEncrypted;
             return pack(encrypted);
         },
         Code(ExitCode::kFatal), "encrypted", evil, {}},
        {"not a RAR 4 archive", [] { return std::string("Rar!\x1A\x07\x01\x00", 8) + std::string(64, 'x'); },
         Code(ExitCode::kFatal), "not a RAR 4 archive", "", {}},
        {"no entries", [] { return rar::EncodeArchive({}); }, Code(ExitCode::kNoFiles), "no entry", "", {}},
    };
    for (const HostileCase& c : cases) {
        // A new folder for each case, so that files left by one cannot hide or cause a failure in
        // the next.
        TempFolder folder;
        const std::string archive = folder / "patch.rar";
        ASSERT_TRUE(WriteFileBytes(archive, c.archive()));
        const std::string destination = folder / "dest";
        ASSERT_TRUE(CreateFolders(destination));
        // Created up front so that a write through ".." would succeed and be seen, rather than
        // fail for want of the folder.
        ASSERT_TRUE(CreateFolders(folder / outsideName));

        const RunResult run = Extract(archive, destination);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
        if (!c.entry.empty()) {
            EXPECT_NE(run.output.find(c.entry), std::string::npos) << c.what << ": " << run.output;
        }
        // Nothing but what came before the failed entry, no temporary, nothing outside.
        EXPECT_EQ(FilesBelow(destination), c.written) << c.what;
        EXPECT_TRUE(FilesBelow(folder / outsideName).empty()) << c.what;
        // Where the absolute path and the drive letter would lead if they were obeyed with C: as
        // the current drive.
        EXPECT_EQ(GetFileAttributesA("C:\\tavo_unrar_evil.txt"), INVALID_FILE_ATTRIBUTES) << c.what;
        // The same name beside the destination, one level above where entries belong.
        EXPECT_EQ(GetFileAttributesA((folder / "tavo_unrar_evil.txt").c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
    }
}

TEST(Unrar, WhatStandsInTheWayInTheDestinationIsACreateError)
{
    struct Case {
        const char* what;
        // Puts the obstacle into the destination before the run.
        std::function<void(const std::string& destination)> prepare;
        // The two cases differ in when the obstacle is met. A file in place of the folder "sub"
        // must be noticed before good.txt is written; a folder in place of b.txt is met only after
        // good.txt is in place. That folder is not in the map, because FilesBelow lists files
        // alone.
        std::map<std::string, std::string> left;  // what the destination holds afterwards
    } cases[] = {
        {"a file where a folder goes",
         [](const std::string& destination) { ASSERT_TRUE(WriteFileBytes(destination + "\\sub", "a file")); },
         {{"sub", "a file"}}},
        {"a folder where a file goes",
         [](const std::string& destination) { ASSERT_TRUE(CreateFolders(destination + "\\sub\\b.txt")); },
         {{"good.txt", "good"}}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string destination = folder / "dest";
        ASSERT_TRUE(CreateFolders(destination));
        // A failed ASSERT inside prepare leaves only the lambda. The loop carries on and the
        // checks below then report the case.
        c.prepare(destination);
        const std::string archive = WriteArchive(
            folder, "patch.rar",
            {rar::StoredFile("good.txt", "good", 0x20, kTime2005), rar::StoredFile("sub\\b.txt", "b", 0x20, kTime2005)});
        const RunResult run = Extract(archive, destination);
        EXPECT_EQ(run.exitCode, Code(ExitCode::kCreateError)) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find("sub\\b.txt"), std::string::npos) << c.what << ": " << run.output;
        // No temporary is left beside the folder that took the file's name.
        EXPECT_EQ(FilesBelow(destination), c.left) << c.what;
    }
}

TEST(Unrar, AJunctionInAReusedDestinationIsNotFollowed)
{
    struct Case {
        const char* what;
        // The entry's path in the archive, with "link" standing where the test puts the junction.
        std::string name;
        bool isFolder;
    } cases[] = {
        {"a file through the link", "link\\evil.txt", false},
        {"a file through a link deeper down", "real\\link\\evil.txt", false},
        {"a folder entry that is the link", "link", true},
        {"a folder below the link", "link\\sub", true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string destination = folder / "dest";
        const std::string outside = folder / "outside";
        ASSERT_TRUE(CreateFolders(outside));
        ASSERT_TRUE(CreateFolders(destination + "\\real"));
        // Places the link where the entry's path will cross it: "real\link\evil.txt" gives
        // dest\real\link, and the other names give dest\link.
        const std::string linkAt = destination + (c.name.compare(0, 5, "real\\") == 0 ? "\\real\\link" : "\\link");
        // Has to live until the checks are done. Being declared after `folder`, it is destroyed
        // before it, so the link's owner goes first and the temporary folder second.
        HostLink link(outside, linkAt);
        ASSERT_TRUE(link.made()) << c.what;
        const rar::ArchiveEntry hostile =
            c.isFolder ? rar::Folder(c.name, 0x10, kTime2005) : rar::StoredFile(c.name, "planted", 0x20, kTime2005);
        const std::string archive =
            WriteArchive(folder, "patch.rar", {rar::StoredFile("good.txt", "good", 0x20, kTime2005), hostile});

        const RunResult run = Extract(archive, destination);
        EXPECT_EQ(run.exitCode, Code(ExitCode::kUnsafeEntry)) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find(c.name), std::string::npos) << c.what << ": " << run.output;
        EXPECT_NE(run.output.find("junction"), std::string::npos) << c.what << ": " << run.output;
        // A write through the link would end up in this folder.
        EXPECT_TRUE(FilesBelow(outside).empty()) << c.what;
        // good.txt comes first in the archive and is harmless, yet it must be absent: the link has
        // to be noticed before any file is written.
        EXPECT_EQ(GetFileAttributesA((destination + "\\good.txt").c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
    }
}

TEST(Unrar, AFullDiskIsAWriteErrorAndLeavesTheOldFileWhole)
{
    ULARGE_INTEGER available = {}, total = {};
    // The size is looked at only if the call succeeded. It is the drive's total size and not its
    // free space that counts, so an ordinary large D: is never written to.
    if (!GetDiskFreeSpaceExA("D:\\", &available, &total, nullptr) || total.QuadPart > 10 * 1024 * 1024) {
        GTEST_SKIP() << "the bench has no small drive D:";
    }
    TempFolder folder;
    const std::string big = PatternBytes(5 * 1024 * 1024, 7);
    // The archive itself lies in the temporary folder and takes no room on the small drive.
    const std::string archive = WriteArchive(folder, "patch.rar",
                                             {rar::StoredFile("a.txt", "small", 0x20, kTime2005),
                                              rar::StoredFile("big.bin", big, 0x20, kTime2005)});
    const std::string destination = "D:\\unrar-full";
    // D: is outside the temporary folder, so files of an earlier run that stopped halfway may
    // still be there. They would take up space and upset the comparison at the end.
    RemoveTree(destination);
    ASSERT_TRUE(CreateFolders(destination));
    // Other content and another length than the new big.bin, so a partly overwritten file cannot
    // pass for the old one. Keeping it whole means that the new data must not go into this file
    // before all of it has been written.
    const std::string old = PatternBytes(300000, 8);
    ASSERT_TRUE(WriteFileBytes(destination + "\\big.bin", old));

    const RunResult run = Extract(archive, destination);
    EXPECT_EQ(run.exitCode, Code(ExitCode::kWriteError)) << run.output;
    EXPECT_NE(run.output.find("big.bin"), std::string::npos) << run.output;
    // The old file is whole and no temporary is left.
    EXPECT_EQ(ReadFileBytes(destination + "\\big.bin"), old);
    // a.txt comes before the failure and was complete, so it stays.
    const std::map<std::string, std::string> expected = {{"a.txt", "small"}, {"big.bin", old}};
    EXPECT_EQ(FilesBelow(destination), expected);
    // Nothing owns this folder, so it is removed by hand.
    RemoveTree(destination);
}

TEST(Unrar, TheSamplePacksArchiveExtractsWhole)
{
    TempFolder folder;
    const std::string destination = folder / "payload";
    const RunResult run = Extract(WindowsPathOfHostFile(SAMPLE_PACK_ARCHIVE), destination);
    ASSERT_EQ(run.exitCode, Code(ExitCode::kSuccess)) << run.output;
    // The expected files are read from the folder on disk, so a change to the sample needs no
    // change here.
    const std::map<std::string, std::string> expected = FilesBelow(WindowsPathOfHostFile(SAMPLE_PACK_FOLDER));
    // Guards the comparison below: a wrong path could give an empty map, which says nothing about
    // the extraction.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(FilesBelow(destination), expected);
}

} // namespace
