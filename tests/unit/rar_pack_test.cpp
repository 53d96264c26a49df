// rarpack on real folder trees of the host: what the archive holds, that its bytes depend on the
// tree alone, and that a tree it cannot pack leaves no archive behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/unit/scratch_folder.h"
#include "tools/rarformat/crc32.h"
#include "tools/rarformat/rar_format.h"
#include "tools/rarformat/rar_reader.h"

namespace {

// A file that is missing or cannot be opened comes back as an empty string, not as an error. A
// test that compares two results of this helper must therefore check first that one of them holds
// something.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Missing parent folders are made on the way, so a test can name a deep path at once. The stream
// is a temporary that closes at the end of its statement, so the bytes are in the file before the
// caller goes on to change its mode or time. An existing file is replaced.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// 2005-03-05 13:01:02 UTC.
constexpr time_t kFixedTime = 1110027662;

// The assertion ends this helper alone, since a fatal failure returns from the function it stands
// in. The test is marked as failed, but its next steps still run.
void SetTime(const std::string& path)
{
    // The first element is the access time and the second the modification time. Both have zero
    // nanoseconds, so no fraction of a second is left to be rounded.
    const struct timespec times[2] = {{kFixedTime, 0}, {kFixedTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The exit code is -1 when the command did not end in the normal way. A real exit code lies
// between 0 and 255, so the two cannot be confused.
struct PackRun {
    int exitCode;
    std::string errors;
};

// Runs rarpack with `environment` in front ("TZ=UTC").
PackRun Pack(const ScratchFolder& scratch, const std::string& out, const std::string& dir,
             const std::string& environment = std::string())
{
    // The error text goes next to the tree and not into it, otherwise the shell would create a
    // file inside the folder that is being packed. Each run in the same scratch folder overwrites
    // the text of the run before.
    const std::string errors = scratch.File("errors.txt");
    // The single quotes keep a path with blanks together as one argument, so the paths themselves
    // must not hold a single quote. The environment stands unquoted, because env has to see it as
    // an assignment in front of the program.
    const std::string command =
        (environment.empty() ? "" : "env " + environment + " ") + "'" RARPACK_EXE "' '" + out + "' '" + dir + "' 2>'" + errors + "'";
    // The result of system is a wait status and not the exit code itself, so the code is taken out
    // with the macros below.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(errors)};
}

// The check is an EXPECT because gtest's fatal assertions need a function that returns void. After
// a failed read the caller still gets the vector, so callers assert its size before they index it.
std::vector<rar::Entry> EntriesOf(const std::string& archive)
{
    rar::MemorySource source(archive);
    std::vector<rar::Entry> entries;
    const rar::ReadResult read = rar::ReadArchive(source, entries);
    EXPECT_TRUE(read.ok()) << rar::DescribeReadFailure(read);
    return entries;
}

// A small pack: a file at the top, a read-only file, an empty folder, Chinese names with a blank,
// a name whose GBK second byte is 0x5C (嘰, 87 5C) and names whose order differs between UTF-8 and GBK.
void MakeTree(const std::string& root)
{
    WriteAll(root + "/patch.ini", "[version]\r\n");
    WriteAll(root + "/resource/\xE8\xB5\x84\xE6\xBA\x90 \xE6\x96\x87\xE4\xBB\xB6/\xE8\xAF\xB4\xE6\x98\x8E.txt", "readme");
    WriteAll(root + "/resource/\xE5\x98\xB0.dat", std::string(3000, 'x'));
    WriteAll(root + "/resource/\xE9\x98\xBF.txt", "GBK B0 A2, before D7 CA; in UTF-8 after E8 B5 84");
    // '!' is 0x21 and the backslash is 0x5C. Sorted by the bytes of the whole path, this file
    // falls between the folder resource\a and that folder's own inner.txt; a walk that finishes
    // one folder before the next name would give another order.
    WriteAll(root + "/resource/a!b.txt", "sorted before the folder content of resource\\a");
    WriteAll(root + "/resource/a/inner.txt", "inner");
    WriteAll(root + "/locked.txt", "read-only");
    std::filesystem::create_directories(root + "/empty");
    // The mode changes after the file is written, since an ordinary user could not open it for
    // writing afterwards. The missing write permission is what the first test expects to find as
    // attribute 0x21 instead of 0x20.
    chmod((root + "/locked.txt").c_str(), 0444);
    // Times are set last because creating a file or folder changes the modification time of the
    // folder around it. Setting the time of an item does not touch its parent, so the order within
    // this loop does not matter.
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) SetTime(item.path().string());
    // The recursive iterator yields what lies below the root but not the root itself.
    SetTime(root);
}

// Packs the tree under a zone eight hours from UTC, reads the archive back and compares order,
// names, attributes, content, checksum and time with a table written by hand.
TEST(RarPack, TheArchiveHoldsTheTreeSortedWithAttributesAndTimes)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.ok());
    MakeTree(scratch.File("tree"));
    // The archive's times are UTC whatever zone the build machine is set to.
    const PackRun run = Pack(scratch, scratch.File("out.rar"), scratch.File("tree"), "TZ=Asia/Shanghai");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string archive = ReadAll(scratch.File("out.rar"));
    const std::vector<rar::Entry> entries = EntriesOf(archive);

    struct Expected {
        std::string name;
        bool isFolder;
        std::uint32_t attributes;
        std::string data;
    };
    // The order is that of the GBK bytes of the full path: under resource, 0x87 comes before 0xB0
    // and 0xB0 before 0xD7. Folders have entries of their own, the empty one included, and each
    // stands before its content. Attribute 0x10 marks a folder, 0x20 a file, and 0x21 a file that
    // is also read-only. In the name with 87 5C the second byte belongs to the character and
    // separates nothing.
    const std::vector<Expected> expected = {
        {"empty", true, 0x10, ""},
        {"locked.txt", false, 0x21, "read-only"},
        {"patch.ini", false, 0x20, "[version]\r\n"},
        {"resource", true, 0x10, ""},
        {"resource\\a", true, 0x10, ""},
        {"resource\\a!b.txt", false, 0x20, "sorted before the folder content of resource\\a"},
        {"resource\\a\\inner.txt", false, 0x20, "inner"},
        {"resource\\\x87\x5C.dat", false, 0x20, std::string(3000, 'x')},
        {"resource\\\xB0\xA2.txt", false, 0x20, "GBK B0 A2, before D7 CA; in UTF-8 after E8 B5 84"},
        {"resource\\\xD7\xCA\xD4\xB4 \xCE\xC4\xBC\xFE", true, 0x10, ""},
        {"resource\\\xD7\xCA\xD4\xB4 \xCE\xC4\xBC\xFE\\\xCB\xB5\xC3\xF7.txt", false, 0x20, "readme"},
    };
    // Fatal, because the loop indexes both lists by the same number.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const rar::Entry& e = entries[i];
        EXPECT_EQ(e.name, expected[i].name) << i;
        EXPECT_EQ(e.isFolder, expected[i].isFolder) << e.name;
        EXPECT_EQ(e.attributes, expected[i].attributes) << e.name;
        // Entries are stored without compression, so the file's bytes can be cut straight out of
        // the archive at the offset the reader reports. For a folder the size is 0, which gives an
        // empty string, and the checksum below is then that of no bytes.
        const std::string data = archive.substr(static_cast<std::size_t>(e.dataOffset), static_cast<std::size_t>(e.size));
        EXPECT_EQ(data, expected[i].data) << e.name;
        EXPECT_EQ(e.crc, Crc32(data.data(), data.size())) << e.name;
        const rar::DosTimeFields t = rar::FieldsOfDosTime(e.dosTime);
        // The second is even, so the two-second steps of DOS times hold it exactly. Local time in
        // Shanghai would show here as hour 21 instead of 13.
        EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
                  (std::vector<int>{2005, 3, 5, 13, 1, 2}))
            << e.name;
    }
}

// Two runs over one unchanged tree must agree byte for byte although both the clock and the time
// zone differ between them.
TEST(RarPack, TheSameTreeGivesTheSameBytesAtAnotherTimeAndZone)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.ok());
    MakeTree(scratch.File("tree"));
    ASSERT_EQ(Pack(scratch, scratch.File("one.rar"), scratch.File("tree"), "TZ=UTC").exitCode, 0);
    // DOS times count two-second steps: a run time that leaked in would show after this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    ASSERT_EQ(Pack(scratch, scratch.File("two.rar"), scratch.File("tree"), "TZ=America/New_York").exitCode, 0);
    const std::string one = ReadAll(scratch.File("one.rar"));
    // Without this check two archives that could not be read would both be empty strings and pass
    // as equal.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, ReadAll(scratch.File("two.rar")));
}

// Each tree holds one good file and one name that cannot be packed. The run must fail, say why,
// name the culprit and leave both the old archive and the folder around it as they were.
TEST(RarPack, TreesItCannotPackLeaveNoArchive)
{
    struct Case {
        const char* what;
        std::string hostName;
        std::string message;  // part of what rarpack says
    } cases[] = {
        {"a name GBK cannot hold (Hangul)", "\xED\x95\x9C.txt", "GBK"},
        {"a name GBK cannot hold (emoji)", "a\xF0\x9F\x98\x80", "GBK"},
        {"a device name", "con.txt", "device name"},
        {"a character Windows names cannot hold", "a:b.txt", "cannot hold"},
        {"a backslash in a host name", "a\\b.txt", "backslash"},
        {"a trailing dot", "readme.", "dot"},
    };
    // A new scratch folder for each case keeps the bad name of one case out of the tree of the
    // next.
    for (const Case& c : cases) {
        ScratchFolder scratch;
        ASSERT_TRUE(scratch.ok());
        WriteAll(scratch.File("tree/good.txt"), "good");
        // The bad name lies one folder down, so the check has to reach below the top of the tree.
        // The host treats only '/' as a separator, so "a\b.txt" makes a single file here and not a
        // folder with a file in it.
        WriteAll(scratch.File("tree/sub/" + c.hostName), "x");
        // An archive of an earlier run stays as it was.
        WriteAll(scratch.File("out.rar"), "old archive");
        const PackRun run = Pack(scratch, scratch.File("out.rar"), scratch.File("tree"));
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
        // The message must hold the name in the bytes the host uses, so that the user can find the
        // file in the tree.
        EXPECT_NE(run.errors.find(c.hostName), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_EQ(ReadAll(scratch.File("out.rar")), "old archive") << c.what;
        // This is the name of the unfinished output, which must not outlive a failed run.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("out.rar.tmp"))) << c.what;
    }
}

TEST(RarPack, SymbolicLinksAndNamesOnlyCaseApartAreRefused)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. An assertion
        // that fails in one returns from the lambda alone.
        void (*make)(const std::string& tree);
        std::string message;
    } cases[] = {
        {"a link to a file",
         [](const std::string& tree) { ASSERT_EQ(symlink("/etc/hostname", (tree + "/link").c_str()), 0); },
         "symbolic link"},
        {"a link to a folder", [](const std::string& tree) { ASSERT_EQ(symlink("/etc", (tree + "/dir").c_str()), 0); },
         "symbolic link"},
        {"names only case apart", [](const std::string& tree) { WriteAll(tree + "/GOOD.TXT", "other"); }, "case"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        ASSERT_TRUE(scratch.ok());
        // This file is also one half of the last case: GOOD.TXT joins it in the same folder, which
        // needs a host whose file system tells letter case apart.
        WriteAll(scratch.File("tree/good.txt"), "good");
        c.make(scratch.File("tree"));
        const PackRun run = Pack(scratch, scratch.File("out.rar"), scratch.File("tree"));
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
        // Unlike in the test before, no earlier archive exists here, so after the refusal there
        // must be none at all.
        EXPECT_FALSE(std::filesystem::exists(scratch.File("out.rar"))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(scratch.File("out.rar.tmp"))) << c.what;
    }
}

TEST(RarPack, BigFilesAreStreamedWhole)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.ok());
    // More than the writer's chunk of a megabyte, and not a multiple of it.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // The cast keeps the low eight bits, and the shift makes the values skip now and then: i = 42
    // gives 42, while i = 43 gives 44. The size is 3145745 bytes, three whole megabytes and a rest
    // of 17, so the last piece is a short one.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 7);
    WriteAll(scratch.File("tree/big.jar"), big);
    ASSERT_EQ(Pack(scratch, scratch.File("out.rar"), scratch.File("tree")).exitCode, 0);
    const std::string archive = ReadAll(scratch.File("out.rar"));
    const std::vector<rar::Entry> entries = EntriesOf(archive);
    // The packed folder itself gets no entry; just the file inside it does.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].size, big.size());
    EXPECT_EQ(entries[0].crc, Crc32(big.data(), big.size()));
    EXPECT_EQ(archive.substr(static_cast<std::size_t>(entries[0].dataOffset)).substr(0, big.size()), big);
}

TEST(RarPack, WrongArgumentsAreAUsageError)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.ok());
    // On the host the exit code sits in the second byte of the wait status, hence the shift. Code
    // 2 stands for wrong usage, while the missing folder below is a failure of the run and gives
    // 1.
    EXPECT_EQ(std::system("'" RARPACK_EXE "' only-one 2>/dev/null") >> 8, 2);
    const PackRun run = Pack(scratch, scratch.File("out.rar"), scratch.File("missing"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(scratch.File("out.rar")));
}

} // namespace
