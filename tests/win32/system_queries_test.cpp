#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>

#include "common/win/file_tree.h"
#include "common/win/unique_resource.h"
#include "common/win/windows_version_query.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(FileExists, AnswersWhatAFileSearchFinds)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(WriteFileBytes(folder / "a file.txt", "x"));
    ASSERT_TRUE(CreateFolders(folder / "sub"));

    struct Case {
        std::string path;
        bool found;
    } cases[] = {
        {folder / "a file.txt", true},
        {folder / "sub", true},          // a plain folder counts
        {folder / "*.txt", true},        // wildcards are a search
        {folder / "missing.txt", false},
        {folder / "sub\\", false},       // a trailing backslash finds nothing
        {"C:\\", false},                 // nor does a bare drive root
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.found) << c.path;
}

TEST(GetProgramFolder, IsTheFolderOfTheRunningProgram)
{
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string expected(module);
    expected.erase(expected.find_last_of('\\'));
    // The command line may spell the path differently (a Unix-style start under Wine gives
    // the program's Windows name), so compare the folders as the file system sees them.
    char a[MAX_PATH] = {}, b[MAX_PATH] = {};
    GetFullPathNameA(expected.c_str(), MAX_PATH, a, nullptr);
    GetFullPathNameA(GetProgramFolder().c_str(), MAX_PATH, b, nullptr);
    EXPECT_STRCASEEQ(a, b);
}

bool HasUpperCaseLetter(const std::string& text)
{
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') return true;
    }
    return false;
}

// Runs the system probe with `arguments` and answers its exit code; -1 when it could not be
// started or did not end within a minute.
int RunProbe(const std::string& arguments)
{
    return ChildProcess("\"" + WindowsPathOfHostFile(SYSTEM_PROBE_EXE) + "\" " + arguments).Wait(60000);
}

// Wine reads the Windows version it reports when a process starts, from the program's own
// settings first: HKCU\Software\Wine\AppDefaults\<program>\Version. Setting it for the probe
// alone leaves every other program of the bench on its usual version.
class ProbeWindowsVersion {
public:
    explicit ProbeWindowsVersion(const std::string& version)
    {
        std::string name = WindowsPathOfHostFile(SYSTEM_PROBE_EXE);
        name.erase(0, name.find_last_of('\\') + 1);
        key_ = "Software\\Wine\\AppDefaults\\" + name;
        SetRegistryText(HKEY_CURRENT_USER, key_, "Version", version);
    }
    ~ProbeWindowsVersion() { DeleteRegistryTree(HKEY_CURRENT_USER, key_); }
    ProbeWindowsVersion(const ProbeWindowsVersion&) = delete;
    ProbeWindowsVersion& operator=(const ProbeWindowsVersion&) = delete;

private:
    std::string key_;
};

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(GetSystemFolder, IsTheSystemFolderInLowerCase)
{
    char reported[MAX_PATH + 1] = {};
    ASSERT_GT(GetSystemDirectoryA(reported, MAX_PATH), 0u);
    std::string folder;
    ASSERT_TRUE(GetSystemFolder(folder));
    EXPECT_EQ(folder.size(), std::strlen(reported));
    EXPECT_EQ(lstrcmpiA(folder.c_str(), reported), 0) << folder;
    EXPECT_FALSE(HasUpperCaseLetter(folder)) << folder;
    EXPECT_TRUE(HasUpperCaseLetter(reported)) << "the bench's system folder should show a capital drive letter";
}

TEST(GetWindowsFolder, IsTheWindowsFolderAsReported)
{
    char reported[MAX_PATH + 1] = {};
    ASSERT_GT(GetWindowsDirectoryA(reported, MAX_PATH), 0u);
    EXPECT_EQ(GetWindowsFolder(), reported);
}

TEST(GetCommonAppDataFolder, FillsTheBufferOnlyWhenTheTextFits)
{
    char shell[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, shell), S_OK);
    const std::string expected = shell;
    ASSERT_FALSE(expected.empty());

    struct Case {
        unsigned long capacity;
        bool fits;
    } cases[] = {
        {0, false},
        {static_cast<unsigned long>(expected.size()), false},  // no room for the terminating zero
        {static_cast<unsigned long>(expected.size() + 1), true},
        {MAX_PATH, true},
    };
    for (const Case& c : cases) {
        std::string buffer(MAX_PATH + 1, '#');
        unsigned long capacity = c.capacity;
        SetLastError(ERROR_GEN_FAILURE);
        const bool answer = GetCommonAppDataFolder(&buffer[0], capacity);
        const DWORD error = GetLastError();
        EXPECT_EQ(answer, c.fits) << c.capacity;
        if (c.fits) {
            EXPECT_EQ(error, 0u);
            EXPECT_STREQ(buffer.c_str(), expected.c_str());
            EXPECT_EQ(capacity, c.capacity);
        } else {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            // The length of the text, without its terminating zero.
            EXPECT_EQ(capacity, expected.size());
            EXPECT_EQ(buffer, std::string(MAX_PATH + 1, '#'));
        }
    }
}

TEST(GetWindowsVersionClass, ClassifiesTheVersionTheSystemReports)
{
    // The bench reports Windows 7 unless told otherwise.
    EXPECT_EQ(GetWindowsVersionClass(), 8);
    if (!UnderWine()) GTEST_SKIP() << "the other versions are Wine's to pretend";
    struct Case {
        const char* wineVersion;
        int windowsClass;
    } cases[] = {
        {"winxp", 6}, {"win2003", 7}, {"win2k", 5}, {"nt40", 4}, {"win7", 8}, {"vista", 8},
        {"win98", 3}, {"win95", 1}, {"winme", 2},
        // A program without a compatibility manifest, as Patch is, is told 6.2 by Windows 8.1
        // and 10, and so stays in class 8 there.
        {"win81", 8}, {"win10", 8},
    };
    for (const Case& c : cases) {
        ProbeWindowsVersion version(c.wineVersion);
        EXPECT_EQ(RunProbe("version"), c.windowsClass + 10) << c.wineVersion;
    }
    // Only the probe was told: this process and every new one keep the bench's version.
    EXPECT_EQ(RunProbe("version"), 8 + 10);
}

TEST(GetRightsLevel, CountsThePrivilegesOfTheProcessToken)
{
    // The bench's user is an administrator.
    EXPECT_EQ(GetRightsLevel(), 3);
    EXPECT_TRUE(HasInstallRights());

    // A probe gives up privileges for good until the count asked for is left, then answers
    // level + 10, plus 100 when it may install.
    struct Case {
        int privileges;
        int answer;
    } cases[] = {
        {21, 3 + 10 + 100}, {20, 2 + 10 + 100}, {16, 2 + 10 + 100}, {15, 0 + 10},
        {5, 0 + 10}, {4, 0 + 10}, {3, -1 + 10}, {0, -1 + 10},
    };
    for (const Case& c : cases) EXPECT_EQ(RunProbe("rights " + std::to_string(c.privileges)), c.answer) << c.privileges;
}

TEST(ExpandPlaceholders, TakesTheFoldersOfTheRunAndTheSystem)
{
    RunContext context;
    context.javaHome = "C:\\Program Files\\\xf6\xab\xcd\xa9 Office\\Jre";
    context.installDir = "C:\\Program Files\\\xf6\xab\xcd\xa9 Office";
    char windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    char system[MAX_PATH + 1] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    CharLowerA(system);
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"JAVA_HOME\\bin\\jar.exe", context.javaHome + "\\bin\\jar.exe"},
        {"TARGETDIR\\WINDIR\\a.txt", context.installDir + "\\WINDIR\\a.txt"},
        {"WINDIR\\win.ini", std::string(windows) + "\\win.ini"},
        {"WINFONTSDIR\\x.ttf", std::string(windows) + "\\Fonts\\x.ttf"},
        {"WINSYSTEMDIR\\a.dll", std::string(system) + "\\a.dll"},
        {"D:\\as written.txt", "D:\\as written.txt"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_TRUE(ExpandPlaceholders(context, path)) << c.path;
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

}  // namespace
