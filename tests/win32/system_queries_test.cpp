#include <gtest/gtest.h>

#include <windows.h>

#include "patch/system_queries.h"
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

}  // namespace
