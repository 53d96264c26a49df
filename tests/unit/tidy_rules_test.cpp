// The cleanup library's portable rules: the folder a hand-off command names, and which folders
// count as the launcher's working folder and may be deleted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/text/mbcs.h"
#include "tidy/tidy_rules.h"

namespace {

// Gives the rule a full-size area and returns its text. The length is bounded by the area, so
// without an end of text the result would hold the marks and differ from the expected folder, and
// nothing beyond the area would be read.
std::string FolderOf(const std::string& command)
{
    char folder[kTidyTextSize];
    // Filled with a mark, so that a missing end of text shows.
    for (char& c : folder) c = '#';
    FolderOfCommand(command.c_str(), IsGbkLeadByte, folder);
    return std::string(folder, strnlen(folder, sizeof folder));
}

// "乗" in GBK: its second byte is a backslash's. "测试 目录" holds a blank.
#define BACKSLASH_TRAIL "\x81\x5c"
// Macros and not constants, because the compiler joins adjacent string literals. The joints also
// end the hex escapes, so that a following letter cannot become part of one.
#define GBK_FOLDER "\xb2\xe2\xca\xd4 \xc4\xbf\xc2\xbc"

// A quoted program ends at its closing quote, or at the end of the text if there is none. An
// unquoted one has no such end, so the last backslash of the whole command counts, even one in the
// arguments. Without a backslash the text itself comes back. A byte 0x5C counts as a backslash
// just where it is not the second half of a GBK character.
TEST(FolderOfCommand, IsTheProgramsFolderWithItsBackslash)
{
    struct Case {
        const char* name;
        const char* command;
        const char* folder;
    } cases[] = {
        {"the launcher's command", "C:\\Temp\\TavoPatch12\\Patch.exe -auto", "C:\\Temp\\TavoPatch12\\"},
        {"blanks and GBK in the path", "C:\\" GBK_FOLDER "\\TavoPatch1\\Patch.exe -auto",
         "C:\\" GBK_FOLDER "\\TavoPatch1\\"},
        {"a quoted program path", "\"C:\\My Temp\\TavoPatch7\\Patch.exe\" -auto", "C:\\My Temp\\TavoPatch7\\"},
        {"a backslash in the arguments of a quoted program",
         "\"C:\\Temp\\TavoPatch7\\Patch.exe\" -auto C:\\Windows\\", "C:\\Temp\\TavoPatch7\\"},
        {"a backslash in the arguments of a plain program", "C:\\Temp\\TavoPatch7\\Patch.exe -auto C:\\Windows\\x",
         "C:\\Temp\\TavoPatch7\\Patch.exe -auto C:\\Windows\\"},
        {"a quote that is never closed", "\"C:\\Temp\\TavoPatch7\\Patch.exe -auto", "C:\\Temp\\TavoPatch7\\"},
        {"blanks before the command", "  C:\\Temp\\TavoPatch3\\Patch.exe", "C:\\Temp\\TavoPatch3\\"},
        {"blanks before a quoted program", " \t\"C:\\Temp\\TavoPatch3\\Patch.exe\"", "C:\\Temp\\TavoPatch3\\"},
        {"no backslash at all", "Patch.exe -auto", "Patch.exe -auto"},
        {"a quoted program without a backslash", "\"Patch.exe\" -auto", "Patch.exe"},
        {"an empty command", "", ""},
        {"a program name ending in a backslash's byte", "C:\\Temp\\TavoPatch5\\" BACKSLASH_TRAIL ".exe -auto",
         "C:\\Temp\\TavoPatch5\\"},
        {"a folder name ending in a backslash's byte", "C:\\Temp\\x" BACKSLASH_TRAIL "\\Patch.exe",
         "C:\\Temp\\x" BACKSLASH_TRAIL "\\"},
        {"only a backslash's byte after the folder", "C:\\TavoPatch5\\" BACKSLASH_TRAIL, "C:\\TavoPatch5\\"},
        {"a lead byte that ends the text", "C:\\TavoPatch5\\\x81", "C:\\TavoPatch5\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FolderOf(c.command), c.folder);
    }
}

// A command longer than the area is cut first and searched afterwards, so the answer depends on
// where the cut falls.
TEST(FolderOfCommand, CutsALongCommandToTheAreaOnWholeCharacters)
{
    const std::string folder = "C:\\" + std::string(200, 'a') + "\\";
    // The area ends inside the arguments: the folder is still whole.
    EXPECT_EQ(FolderOf(folder + "Patch.exe " + std::string(400, 'b')), folder);
    // The area ends inside the folder: its last backslash within the area counts.
    const std::string deep = "C:\\" + std::string(250, 'a') + "\\TavoPatch1\\Patch.exe";
    // The expected folder has 254 characters, which fit. The next backslash would be character 265
    // and is lost with the cut, so the folder above TavoPatch1 is the answer.
    EXPECT_EQ(FolderOf(deep), "C:\\" + std::string(250, 'a') + "\\");
    // A double-byte character that would cross the area's end is left out whole.
    const std::string gbk = std::string(258, 'a') + "\xb2\xe2";
    // The 258 letters and the two bytes of the character would need 261 places with the end of
    // text. Half a character must not stay behind, since a lone lead byte would swallow whatever
    // is put after it.
    EXPECT_EQ(FolderOf(gbk), std::string(258, 'a'));
    // Single-byte text fills the area but for the one place the end of text needs.
    EXPECT_EQ(FolderOf(std::string(300, 'a')), std::string(kTidyTextSize - 1, 'a'));
}

// A folder passes when its last part is TavoPatch and digits, in any letter case, and the path
// above it starts at a drive letter or at a server and share. This decides what may be deleted, so
// doubtful forms are refused: parts made of dots and blanks, empty parts, slashes or colons inside
// a part, device paths and relative paths.
TEST(ReadWorkingFolder, TakesOnlyTheLaunchersWorkingFolder)
{
    struct Case {
        const char* name;
        // Expected with its closing backslash, as FolderOfCommand returns it; a text that ends in
        // a program name is refused.
        const char* folder;
        bool working;
        // Without the closing backslash, while the parent below keeps its own. For
        // "C:\TavoPatch4\" the two are "C:\TavoPatch4" and "C:\".
        const char* path;    // when working
        const char* parent;  // when working
    } cases[] = {
        {"the launcher's folder", "C:\\Temp\\TavoPatch12\\", true, "C:\\Temp\\TavoPatch12", "C:\\Temp\\"},
        {"the smallest number", "C:\\Temp\\TavoPatch0\\", true, "C:\\Temp\\TavoPatch0", "C:\\Temp\\"},
        {"the largest number", "C:\\Temp\\TavoPatch32767\\", true, "C:\\Temp\\TavoPatch32767", "C:\\Temp\\"},
        {"other letter case", "c:\\temp\\TAVOPATCH9\\", true, "c:\\temp\\TAVOPATCH9", "c:\\temp\\"},
        {"blanks and GBK above it", "D:\\Users\\" GBK_FOLDER "\\Temp\\TavoPatch3\\", true,
         "D:\\Users\\" GBK_FOLDER "\\Temp\\TavoPatch3", "D:\\Users\\" GBK_FOLDER "\\Temp\\"},
        {"a backslash's byte in the folder above", "C:\\x" BACKSLASH_TRAIL "\\TavoPatch3\\", true,
         "C:\\x" BACKSLASH_TRAIL "\\TavoPatch3", "C:\\x" BACKSLASH_TRAIL "\\"},
        {"right below a drive", "C:\\TavoPatch4\\", true, "C:\\TavoPatch4", "C:\\"},
        {"on a share", "\\\\server\\share\\Temp\\TavoPatch5\\", true, "\\\\server\\share\\Temp\\TavoPatch5",
         "\\\\server\\share\\Temp\\"},
        {"right below a share", "\\\\server\\share\\TavoPatch5\\", true, "\\\\server\\share\\TavoPatch5",
         "\\\\server\\share\\"},

        {"a system folder", "C:\\Windows\\", false, "", ""},
        {"a drive", "C:\\", false, "", ""},
        {"no backslash", "Patch.exe -auto", false, "", ""},
        {"nothing", "", false, "", ""},
        {"no digits", "C:\\Temp\\TavoPatch\\", false, "", ""},
        {"a letter after the digits", "C:\\Temp\\TavoPatch12a\\", false, "", ""},
        {"a letter for a digit", "C:\\Temp\\TavoPatchX\\", false, "", ""},
        {"a blank after the digits", "C:\\Temp\\TavoPatch12 \\", false, "", ""},
        {"a dot after the digits", "C:\\Temp\\TavoPatch12.\\", false, "", ""},
        {"a sign before the digits", "C:\\Temp\\TavoPatch-1\\", false, "", ""},
        {"something before the name", "C:\\Temp\\xTavoPatch12\\", false, "", ""},
        {"a double-byte digit", "C:\\Temp\\TavoPatch\xa3\xb1\\", false, "", ""},
        {"the name above the last part", "C:\\Temp\\TavoPatch12\\Sub\\", false, "", ""},
        {"the program's text instead of a folder", "C:\\Temp\\TavoPatch12\\Patch.exe", false, "", ""},
        {"a relative folder", "TavoPatch12\\", false, "", ""},
        {"a folder relative to the drive's root", "\\Temp\\TavoPatch12\\", false, "", ""},
        {"a folder relative to a drive's current folder", "C:TavoPatch12\\", false, "", ""},
        {"a digit for a drive", "1:\\TavoPatch12\\", false, "", ""},
        {"a device path", "\\\\?\\C:\\Temp\\TavoPatch12\\", false, "", ""},
        {"a device path of the other form", "\\\\.\\C:\\Temp\\TavoPatch12\\", false, "", ""},
        {"a share without a folder", "\\\\server\\TavoPatch12\\", false, "", ""},
        {"a share without a server", "\\\\\\share\\TavoPatch12\\", false, "", ""},
        {"a way up above it", "C:\\Temp\\..\\TavoPatch12\\", false, "", ""},
        {"a way up read from dots and blanks", "C:\\Temp\\. .\\TavoPatch12\\", false, "", ""},
        {"the folder itself above it", "C:\\Temp\\.\\TavoPatch12\\", false, "", ""},
        {"an empty part", "C:\\Temp\\\\TavoPatch12\\", false, "", ""},
        {"a slash in a part", "C:\\Windows/..\\TavoPatch12\\", false, "", ""},
        {"a colon in a part", "C:\\Temp\\x:y\\TavoPatch12\\", false, "", ""},
        {"two backslashes at its end", "C:\\Temp\\TavoPatch12\\\\", false, "", ""},
        {"a backslash's byte for its last backslash", "C:\\Temp\\TavoPatch12" BACKSLASH_TRAIL, false, "", ""},
        {"a command cut after a backslash in its arguments", "C:\\Windows\\notepad.exe C:\\Temp\\TavoPatch12\\",
         false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both texts are filled with marks beforehand, so that a refusal which had already written
        // part of its answer would show.
        WorkingFolder working;
        std::string(kTidyTextSize - 1, '#').copy(working.path, kTidyTextSize);
        // The copy above moves the characters without an end of text, so it is added by hand.
        working.path[kTidyTextSize - 1] = '\0';
        std::string(kTidyTextSize - 1, '#').copy(working.parent, kTidyTextSize);
        working.parent[kTidyTextSize - 1] = '\0';
        // Fatal, because the branch below reads the outputs by what the case expects, and after a
        // wrong answer they mean nothing.
        ASSERT_EQ(ReadWorkingFolder(c.folder, IsGbkLeadByte, working), c.working);
        if (c.working) {
            EXPECT_STREQ(working.path, c.path);
            EXPECT_STREQ(working.parent, c.parent);
        } else {
            // Left as it was.
            EXPECT_EQ(std::string(working.path), std::string(kTidyTextSize - 1, '#'));
            // A refused folder leaves the parent alone too, so the caller must go by the return
            // value and not by the texts.
            EXPECT_EQ(std::string(working.parent), std::string(kTidyTextSize - 1, '#'));
        }
    }
}

TEST(ReadWorkingFolder, RefusesATextLongerThanTheArea)
{
    // The name at the end is a proper one and the path starts at a drive, so the length is the
    // reason for the refusal.
    const std::string folder = "C:\\" + std::string(kTidyTextSize, 'a') + "\\TavoPatch1\\";
    WorkingFolder working;
    // The text must be refused and not cut, as a cut path would name a different folder.
    EXPECT_FALSE(ReadWorkingFolder(folder.c_str(), IsGbkLeadByte, working));
}

// The two rules together, as the library applies them to the command it is given.
TEST(TidyRules, AHandOffCommandNamesItsWorkingFolder)
{
    // The fourth case shows why both rules are needed. The unquoted command yields
    // "C:\Windows\notepad.exe C:\Temp\TavoPatch12\", whose last part looks right, but the colon in
    // the part "notepad.exe C:" makes the second rule refuse it. In the quoted case the first rule
    // already stops at "C:\Windows\", which is no working folder.
    struct Case {
        const char* name;
        const char* command;
        const char* path;  // empty: no working folder
    } cases[] = {
        {"the launcher's command", "C:\\Temp\\TavoPatch12\\Patch.exe -auto", "C:\\Temp\\TavoPatch12"},
        {"the quoted form", "\"C:\\" GBK_FOLDER "\\TavoPatch12\\Patch.exe\" -auto", "C:\\" GBK_FOLDER "\\TavoPatch12"},
        {"a program in the system folder", "C:\\Windows\\notepad.exe", ""},
        {"a working folder named in the arguments", "C:\\Windows\\notepad.exe C:\\Temp\\TavoPatch12\\", ""},
        {"a quoted program with a working folder in the arguments",
         "\"C:\\Windows\\notepad.exe\" C:\\Temp\\TavoPatch12\\x", ""},
        {"no backslash", "Patch.exe -auto", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char folder[kTidyTextSize];
        // This area is the sole link between the two steps: what the first rule writes is the
        // second one's input, with its closing backslash.
        FolderOfCommand(c.command, IsGbkLeadByte, folder);
        WorkingFolder working;
        const bool found = ReadWorkingFolder(folder, IsGbkLeadByte, working);
        // An empty path in the table means that no folder may be found.
        EXPECT_EQ(found, c.path[0] != '\0');
        // The path is filled in on success alone, so it is not read otherwise.
        if (found) {
            EXPECT_STREQ(working.path, c.path);
        }
    }
}

}  // namespace
