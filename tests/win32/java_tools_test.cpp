// The test installation's Java runtime tools (SuiteOptions::javaTools), started the way Patch
// starts them: through the shell, hidden, the tool's path and every path argument in double
// quotes, and waited for on the process handle the shell answers. What Patch relies on must hold
// when the wait returns: the expanded jar exists, the patch jar's entries lie below the current
// folder, the suite's jar holds the package. The folders have blanks and Chinese names (GBK).
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/win/unique_resource.h"
#include "tests/support/host_paths.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_entries.h"

namespace {

// com\tavo\说明.txt in GBK: an entry name that must survive the round trip through the Unix tools.
constexpr char kChineseEntry[] = "com\\tavo\\\xcb\xb5\xc3\xf7.txt";
// "压缩包 目录": a folder of the test with a blank and Chinese characters of its own.
constexpr char kChineseFolder[] = "\xd1\xb9\xcb\xf5\xb0\xfc \xc4\xbf\xc2\xbc";

constexpr DWORD kNotStarted = 0xFFFFFFFF;

SuiteOptions WithJavaTools()
{
    SuiteOptions options;
    options.javaTools = true;
    return options;
}

std::string JarTool(const SuiteFixture& suite)
{
    return suite.installDir() + "\\Jre\\bin\\jar.exe";
}

std::string UnpackTool(const SuiteFixture& suite)
{
    return suite.installDir() + "\\Jre\\bin\\unpack200.exe";
}

// Starts `tool` as Patch does and waits for the process the shell answers; returns its exit code,
// kNotStarted when it could not be started or did not end within two minutes.
DWORD RunTool(const std::string& tool, const std::string& parameters, const std::string& directory = "")
{
    const std::string file = "\"" + tool + "\"";
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExA(&info) || info.hProcess == nullptr) return kNotStarted;
    UniqueHandle process(info.hProcess);
    if (WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        return kNotStarted;
    }
    DWORD code = kNotStarted;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct FileText {
    const char* path;  // below the tree's root
    const char* text;
};

bool WriteTree(const std::string& root, const std::vector<FileText>& files)
{
    for (const FileText& file : files) {
        const std::string path = root + "\\" + file.path;
        if (!CreateFolders(path.substr(0, path.find_last_of('\\'))) || !WriteFileBytes(path, file.text)) return false;
    }
    return true;
}

// Makes `jar` from the folder `packageName` below `root` with the forwarded jar tool itself.
DWORD CreateJar(const SuiteFixture& suite, const std::string& jar, const std::string& root,
                const std::string& packageName)
{
    return RunTool(JarTool(suite), " cf " + Quoted(jar) + " -C " + Quoted(root) + " " + Quoted(packageName));
}

// --- unpack200 ---------------------------------------------------------------------------------

enum class Packed { Whole, Truncated };
enum class Before { NoJar, OlderJar };

struct UnpackCase {
    const char* name;
    Packed packed;
    Before before;
    bool expanded;  // the jar holds the expanded archive afterwards
};

TEST(JavaTools, UnpackLeavesTheExpandedJarWhenTheWaitReturns)
{
    SuiteFixture suite(WithJavaTools());
    const std::string sample = ReadFileBytes(WindowsPathOfHostFile(SAMPLE_JAR));
    const std::string packedSample = ReadFileBytes(WindowsPathOfHostFile(SAMPLE_PACKED));
    ASSERT_GT(sample.size(), 100u);
    ASSERT_GT(packedSample.size(), 100u);
    const std::string older = "PK\x05\x06" + std::string(18, '\0');

    const UnpackCase cases[] = {
        {"new jar", Packed::Whole, Before::NoJar, true},
        {"older jar replaced", Packed::Whole, Before::OlderJar, true},
        // gunzip writes what it could expand before it fails: none of it may become the jar.
        {"truncated archive, older jar kept", Packed::Truncated, Before::OlderJar, false},
        {"truncated archive, no jar", Packed::Truncated, Before::NoJar, false},
    };
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string folder = temp / kChineseFolder;
        ASSERT_TRUE(CreateFolders(folder));
        const std::string packedPath = folder + "\\Help Viewer.pack.gz";
        const std::string jarPath = folder + "\\Help Viewer.jar";
        const std::string packed =
            c.packed == Packed::Whole ? packedSample : packedSample.substr(0, packedSample.size() / 2);
        ASSERT_TRUE(WriteFileBytes(packedPath, packed));
        if (c.before == Before::OlderJar) {
            ASSERT_TRUE(WriteFileBytes(jarPath, older));
        }

        // As Patch passes them: a blank, the quoted packed path, a blank, the quoted jar path.
        const DWORD code = RunTool(UnpackTool(suite), " " + Quoted(packedPath) + " " + Quoted(jarPath));

        ASSERT_NE(code, kNotStarted);
        if (c.expanded) {
            EXPECT_EQ(code, 0u);
            EXPECT_TRUE(ReadFileBytes(jarPath) == sample) << "the jar is not the expanded archive";
        } else {
            EXPECT_NE(code, 0u);
            if (c.before == Before::OlderJar) {
                EXPECT_TRUE(ReadFileBytes(jarPath) == older) << "the older jar was changed";
            } else {
                EXPECT_FALSE(Exists(jarPath));
            }
        }
        // No temporary file of the tool is left beside them.
        std::vector<std::string> expected = {"Help Viewer.pack.gz"};
        if (c.expanded || c.before == Before::OlderJar) expected.insert(expected.begin(), "Help Viewer.jar");
        EXPECT_EQ(FolderNames(folder), expected);
    }
}

// --- jar xf ------------------------------------------------------------------------------------

TEST(JavaTools, ExtractPutsThePatchJarsEntriesBelowTheCurrentFolder)
{
    SuiteFixture suite(WithJavaTools());
    TempFolder source;
    ASSERT_TRUE(WriteTree(source.path(), {
        {"com\\tavo\\help\\Index.txt", "index of the help pages"},
        {kChineseEntry, "GBK name"},
        {"com\\tavo\\help\\pages\\Page 1.txt", "first page"},
    }));
    TempFolder pack;
    const std::string programFolder = pack / kChineseFolder;
    ASSERT_TRUE(CreateFolders(programFolder + "\\resource"));
    const std::string patchJar = programFolder + "\\resource\\Tavo_Office_patch.jar";
    ASSERT_EQ(CreateJar(suite, patchJar, source.path(), "com"), 0u);
    ASSERT_TRUE(Exists(patchJar));

    const DWORD code = RunTool(JarTool(suite), " xf " + Quoted(patchJar), programFolder);

    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadFileBytes(programFolder + "\\com\\tavo\\help\\Index.txt"), "index of the help pages");
    EXPECT_EQ(ReadFileBytes(programFolder + "\\" + kChineseEntry), "GBK name");
    EXPECT_EQ(ReadFileBytes(programFolder + "\\com\\tavo\\help\\pages\\Page 1.txt"), "first page");
    EXPECT_TRUE(Exists(programFolder + "\\META-INF\\MANIFEST.MF"));
    // Nothing lands anywhere but below the current folder.
    EXPECT_EQ(FolderNames(programFolder), (std::vector<std::string>{"META-INF", "com", "resource"}));
    EXPECT_EQ(FolderNames(programFolder + "\\resource"), std::vector<std::string>{"Tavo_Office_patch.jar"});
}

// --- jar uf ------------------------------------------------------------------------------------

struct UpdateCase {
    const char* name;
    std::vector<FileText> suiteJar;  // the suite's jar before: empty = the fixture's empty archive
    std::vector<std::string> namesAfter;
    std::vector<FileText> contentAfter;
};

TEST(JavaTools, UpdatePutsThePackageIntoTheSuiteJar)
{
    const std::vector<FileText> package = {
        {"com\\tavo\\Same.txt", "new text"},
        {"com\\tavo\\help\\New.txt", "added"},
    };
    const UpdateCase cases[] = {
        {"the suite's empty archive", {},
         {"com/", "com/tavo/", "com/tavo/Same.txt", "com/tavo/help/", "com/tavo/help/New.txt"},
         {{"com\\tavo\\Same.txt", "new text"}, {"com\\tavo\\help\\New.txt", "added"}}},
        {"a jar with the package in an older form",
         {{"com\\tavo\\Same.txt", "old text"}, {"com\\tavo\\Old.txt", "kept"}},
         {"META-INF/", "META-INF/MANIFEST.MF", "com/", "com/tavo/", "com/tavo/Old.txt", "com/tavo/Same.txt",
          "com/tavo/help/", "com/tavo/help/New.txt"},
         {{"com\\tavo\\Same.txt", "new text"}, {"com\\tavo\\Old.txt", "kept"}, {"com\\tavo\\help\\New.txt", "added"}}},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SuiteFixture suite(WithJavaTools());
        const std::string suiteJar = suite.installDir() + "\\Tavo_Office.jar";
        if (!c.suiteJar.empty()) {
            TempFolder before;
            ASSERT_TRUE(WriteTree(before.path(), c.suiteJar));
            ASSERT_TRUE(DeleteFileA(suiteJar.c_str()));
            ASSERT_EQ(CreateJar(suite, suiteJar, before.path(), "com"), 0u);
        }
        TempFolder pack;
        const std::string programFolder = pack / kChineseFolder;
        ASSERT_TRUE(WriteTree(programFolder, package));

        // As Patch passes them, with the pack folder current from the extraction before.
        const DWORD code = RunTool(
            JarTool(suite), " uf " + Quoted(suiteJar) + " -C " + Quoted(programFolder) + " " + Quoted("com"),
            programFolder);

        EXPECT_EQ(code, 0u);
        EXPECT_EQ(ZipEntryNames(ReadFileBytes(suiteJar)), c.namesAfter);
        TempFolder check;
        ASSERT_EQ(RunTool(JarTool(suite), " xf " + Quoted(suiteJar), check.path()), 0u);
        for (const FileText& file : c.contentAfter) {
            EXPECT_EQ(ReadFileBytes(check / file.path), file.text) << file.path;
        }
    }
}

// --- the forwarder's name ----------------------------------------------------------------------

TEST(JavaTools, TheForwarderRunsTheToolOfItsOwnFileName)
{
    SuiteFixture suite(WithJavaTools());
    TempFolder temp;
    const std::string packed = temp / "x.pack.gz";
    ASSERT_TRUE(WriteFileBytes(packed, ReadFileBytes(WindowsPathOfHostFile(SAMPLE_PACKED))));
    const std::string sample = ReadFileBytes(WindowsPathOfHostFile(SAMPLE_JAR));
    struct Case {
        const char* copyName;
        bool unpacks;
        DWORD code;
    } cases[] = {
        {"UNPACK200.EXE", true, 0},    // file names compare without regard to case
        {"unpack200.com", true, 0},    // only the stem counts
        {"java.exe", false, 0x101},    // no such tool: refused, nothing run
        {"jar.exe", false, 1},         // the jar tool, which refuses these arguments
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copyName);
        const std::string copy = temp / c.copyName;
        ASSERT_TRUE(CopyFileA(UnpackTool(suite).c_str(), copy.c_str(), FALSE));
        const std::string jar = temp / "x.jar";
        DeleteFileA(jar.c_str());

        EXPECT_EQ(RunTool(copy, " " + Quoted(packed) + " " + Quoted(jar)), c.code);
        EXPECT_EQ(Exists(jar) && ReadFileBytes(jar) == sample, c.unpacks);
        DeleteFileA(copy.c_str());
    }
}

}  // namespace
