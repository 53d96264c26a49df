/*
 * Runs tables of command lines through the functions that choose Patch's run mode and split off
 * its arguments and its folder. The tests share no state, and each loop prints the input of a
 * failing row. The folder tests also pass a lead-byte test, since a 0x5C byte may be a separator
 * or the second half of a GBK character.
 */
#include <gtest/gtest.h>

#include "common/text/mbcs.h"
#include "patch/command_line.h"

namespace {

bool NoLeadBytes(unsigned char)
{
    return false;
}

// Clean wins over both other signs: "-clean -auto" gives Clean with silentMode 0 and autoMode
// false. The marker alone gives Unattended and silentMode 1 but leaves autoMode false, so autoMode
// tells a found "auto" from a found marker.
TEST(SelectRunMode, SubstringSearchInExactCase)
{
    struct Case {
        const char* arguments;
        bool marker;
        RunMode mode;
        int silentMode;
        bool autoMode;
    } cases[] = {
        {"-auto", false, RunMode::Unattended, 1, true},
        {"-clean -auto", false, RunMode::Clean, 0, false},
        {"autoclean", false, RunMode::Clean, 0, false},
        {"-Auto", false, RunMode::Confirm, 0, false},
        {"-Auto", true, RunMode::Unattended, 1, false},
        {"-ss", false, RunMode::Confirm, 0, false},
        {"", false, RunMode::Confirm, 0, false},
        {"", true, RunMode::Unattended, 1, false},
        {"xautomaticx", false, RunMode::Unattended, 1, true},
        {"-CLEAN", false, RunMode::Confirm, 0, false},
        {"-clean", true, RunMode::Clean, 0, false},
    };
    for (const Case& c : cases) {
        RunModeChoice choice = SelectRunMode(c.arguments, c.marker);
        EXPECT_EQ(choice.mode, c.mode) << c.arguments;
        EXPECT_EQ(choice.silentMode, c.silentMode) << c.arguments;
        EXPECT_EQ(choice.autoMode, c.autoMode) << c.arguments;
    }
}

// A closing quote ends the path even with no blank after it. Without one the whole line counts as
// path, so "-auto" there is not seen.
TEST(ArgumentText, IsWhatFollowsTheProgramPath)
{
    struct Case {
        const char* commandLine;
        const char* arguments;
    } cases[] = {
        {"\"C:\\Temp\\Tavo Patch1\\Patch.exe\" -auto -ss", "-auto -ss"},
        {"\"C:\\Temp\\Patch.exe\"-auto", "-auto"},
        {"C:\\Temp\\Patch.exe -auto", "-auto"},
        {"C:\\Temp\\Patch.exe", ""},
        {"  \"C:\\a b\\Patch.exe\"   clean", "clean"},
        {"\"C:\\unterminated -auto", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ArgumentText(c.commandLine), c.arguments) << c.commandLine;
}

TEST(ProgramFolderFromCommandLine, TakesThePathBeforeItsLastBackslash)
{
    struct Case {
        const char* commandLine;
        const char* folder;
    } cases[] = {
        // An argument holding a backslash does not move the folder of a quoted path.
        {"\"C:\\Temp\\TavoPatch7\\Patch.exe\" -auto C:\\other\\x", "C:\\Temp\\TavoPatch7"},
        {"C:\\x\\Patch.exe", "C:\\x"},
        {"  C:\\x\\Patch.exe  ", "C:\\x"},
        {"\"C:\\a b\\Patch.exe\"", "C:\\a b"},
        {"Patch.exe", ""},
        {"\"Patch.exe\" -auto", ""},
        {"\"C:\\unterminated\\Patch.exe", "C:\\unterminated"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramFolderFromCommandLine(c.commandLine, NoLeadBytes), c.folder) << c.commandLine;
}

TEST(ProgramFolderFromCommandLine, ASecondByteOfBackslashDoesNotEndTheFolder)
{
    // GBK 0x955C is a character whose second byte has the value of a backslash.
    const std::string line = "\"C:\\Temp\\\x95\\\\Patch.exe\"";
    // After 0x95 come two 0x5C bytes: the first completes the character, the second separates. The
    // folder therefore rightly ends in 0x5C.
    EXPECT_EQ(ProgramFolderFromCommandLine(line, IsGbkLeadByte), "C:\\Temp\\\x95\\");
    // A path that ends in such a character: its folder is the one before it.
    EXPECT_EQ(ProgramFolderFromCommandLine("C:\\\x95\\", IsGbkLeadByte), "C:");
    EXPECT_EQ(ProgramFolderFromCommandLine("C:\\\x95\\", NoLeadBytes), "C:\\\x95");
}

}  // namespace
