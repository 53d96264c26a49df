/*
 * Fixes the decisions a launcher takes around starting Patch.exe, each as a function from plain
 * values to text, a number or an enum, with the cases given as literals. The result of one rule
 * has the shape another takes in: the options that ReadCommandTail finds can go unchanged into
 * PatchCommand, and a command of that form ends the line HandOffCommandLine builds. The table
 * loops compare with EXPECT, so one wrong row does not hide the rows after it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "launcher/launch_rules.h"

namespace {

// A word counts wherever it stands, even inside another: -pass holds ss and gives " -ss". At most
// one mode option comes back, picked by the order of the search and not of the tail, so "-pg -wp"
// gives " -wp". The word auto is looked for apart from the modes, which is why "autotavo" sets
// both options.
TEST(ReadCommandTail, FindsEachWordAsASubstringOfTheTail)
{
    struct Case {
        const char* name;
        const char* tail;
        // The leading blank is part of the value, because PatchCommand appends an option without
        // adding one. An empty string means no option.
        const char* autoOption;
        const char* modeOption;
        bool maintenance;
    } cases[] = {
        {"nothing", "", "", "", false},
        {"auto and wp", "auto -wp", " -auto", " -wp", false},
        {"dash auto sets only auto", "-auto", " -auto", "", false},
        {"ss is searched before pdf", "-pdf -ss", "", " -ss", false},
        {"capital Auto is no auto", "Auto", "", "", false},
        {"a word holding ss", "-pass", "", " -ss", false},
        {"wp before pg", "-pg -wp", "", " -wp", false},
        {"pg before pdf", "-pdf -pg", "", " -pg", false},
        {"tavo last", "-tavo", "", " -tavo", false},
        {"pdf alone", "-pdf", "", " -pdf", false},
        {"maintenance with auto", "-x auto", " -auto", "", true},
        {"-x inside a longer word", "--xyz", "", "", true},
        {"x without the dash", "x", "", "", false},
        {"autotavo", "autotavo", " -auto", " -tavo", false},
    };
    for (const Case& c : cases) {
        const LaunchOptions options = ReadCommandTail(c.tail);
        EXPECT_EQ(options.autoOption, c.autoOption) << c.name;
        EXPECT_EQ(options.modeOption, c.modeOption) << c.name;
        EXPECT_EQ(options.maintenance, c.maintenance) << c.name;
    }
}

// A release of five characters is read from index 3, the other lengths from index 5, and at most
// two characters are taken. So 131ZH and 13100ZH both give ZH, 1310ZH has only H left at index 5,
// and 1ZH ends before it and gives an empty code.
TEST(LanguageCodeOf, TakesTwoCharactersByTheLengthOfTheRelease)
{
    struct Case {
        const char* release;
        const char* code;
    } cases[] = {
        {"131ZH", "ZH"}, {"131TW", "TW"}, {"13100ZH", "ZH"}, {"1310ZH", "H"}, {"131ZHX", "X"},
        {"1ZH", ""},     {"", ""},        {"12345", "45"},   {"1310ZHCN", "HC"},
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageCodeOf(c.release), c.code) << c.release;
}

// The match is on the whole code and its case. Anything else falls back to ENG, including the
// empty or one-letter codes that LanguageCodeOf returns for odd lengths.
TEST(TextSectionFor, MapsTheLanguageCodeExactly)
{
    struct Case {
        const char* code;
        const char* section;
    } cases[] = {
        {"ZH", "SCH"}, {"TW", "TCH"}, {"JA", "JAP"}, {"zh", "ENG"}, {"", "ENG"}, {"EN", "ENG"}, {"Z", "ENG"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextSectionFor(c.code), c.section) << c.code;
}

TEST(OldNumberingSection, NamesTheSectionOfTheFirstTwoCharactersBelowFour)
{
    struct Case {
        int major;
        const char* version;
        const char* section;
    } cases[] = {
        {0, "00.10.0305.131ZH", "SCH"}, {1, "01.10.0305.131ZH", "TCH"}, {2, "02.1.1.1", "ENG"},
        {3, "03.10.0305.131ZH", "JAP"}, {3, "3.0.0.1ZH", ""},          {0, "04.1.1.1", ""},
        {4, "00.1.1.1", ""},            {6, "6.1.0305.131ZH", ""},      {-1, "0", ""},
        {0, "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(OldNumberingSection(c.major, c.version), c.section) << c.version;
}

// Only the exact code 121 looks at the release, where 131 may stand anywhere, as in x131. Every
// other code in the table, even " 121" with a blank, leads to the check of the running suite
// whatever the release is.
TEST(DecidePackCode, RestrictsCode121ToReleasesHolding131)
{
    struct Case {
        const char* code;
        const char* release;
        PackCodeDecision decision;
    } cases[] = {
        {"121", "131ZH", PackCodeDecision::SkipSuiteChecks},
        {"121", "121ZH", PackCodeDecision::Refuse},
        {"121", "13100ZH", PackCodeDecision::SkipSuiteChecks},
        {"121", "", PackCodeDecision::Refuse},
        {"", "121ZH", PackCodeDecision::CheckRunningSuite},
        {"122", "121ZH", PackCodeDecision::CheckRunningSuite},
        {" 121", "121ZH", PackCodeDecision::CheckRunningSuite},
        {"121", "x131", PackCodeDecision::SkipSuiteChecks},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecidePackCode(c.code, c.release), c.decision) << c.code << " on " << c.release;
    }
    // The first text wins when it is not empty; the second is the fallback.
    EXPECT_EQ(PackCodeRefusalText("", "sz101 text"), "sz101 text");
    EXPECT_EQ(PackCodeRefusalText("sz106 text", "sz101 text"), "sz106 text");
}

TEST(FolderNumberDraw, DrawsFifteenBitNumbersThatDependOnTheSeed)
{
    // The C runtime's rand() after srand(1) begins 41, 18467, 6334.
    FolderNumberDraw fromOne(1);
    EXPECT_EQ(fromOne.Next(), 41);
    EXPECT_EQ(fromOne.Next(), 18467);
    EXPECT_EQ(fromOne.Next(), 6334);

    // The set drops repeats. 1000 draws out of 32768 numbers repeat about 15 times on average, so
    // the bound of 950 below tolerates chance but not a short cycle.
    std::set<int> seen;
    FolderNumberDraw draw(1365000000u);
    for (int i = 0; i < 1000; ++i) {
        const int number = draw.Next();
        // ASSERT stops at the first number out of range instead of reporting up to 1000 of them.
        ASSERT_GE(number, 0);
        ASSERT_LE(number, 32767);
        seen.insert(number);
    }
    // A launcher that finds its folder taken gets a different name with its next draw.
    EXPECT_GT(seen.size(), 950u);
    // Seeds one second apart must already differ in the first draw. With the multiplier 214013 of
    // Microsoft's rand(), the states differ by 214013, which is 3 or 4 after the shift by 16 bits.
    EXPECT_NE(FolderNumberDraw(1365000000u).Next(), FolderNumberDraw(1365000001u).Next());
}

TEST(WorkFolderPath, AppendsTheNumberInDecimal)
{
    EXPECT_EQ(WorkFolderPath("C:\\T", 1234), "C:\\T\\TavoPatch1234");
    EXPECT_EQ(WorkFolderPath("C:\\T", 0), "C:\\T\\TavoPatch0");
    EXPECT_EQ(WorkFolderPath("C:\\T", 32767), "C:\\T\\TavoPatch32767");
}

// With a leading quote the path is what lies between the first and the last quote of the line.
// Without one it runs through the first ".exe", even if that belongs to a folder name.
TEST(ExecutablePathFromCommandLine, FollowsTheQuotesOrTheFirstExe)
{
    struct Case {
        const char* name;
        const char* commandLine;
        const char* path;
    } cases[] = {
        {"quoted with arguments", "\"C:\\a b\\Unfurl.exe\" -auto", "C:\\a b\\Unfurl.exe"},
        {"quoted alone", "\"C:\\a\\Unfurl.exe\"", "C:\\a\\Unfurl.exe"},
        {"unquoted", "C:\\a\\Unfurl.exe -auto", "C:\\a\\Unfurl.exe"},
        {"unquoted in capitals", "C:\\A\\UNFURL.EXE -auto", "C:\\"},
        {"an argument with quotes spoils the path", "\"C:\\a\\Unfurl.exe\" \"x\"", "C:\\a\\Unfurl.exe\" \"x"},
        {"the first .exe counts", "C:\\x.exe\\Unfurl.exe", "C:\\x.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExecutablePathFromCommandLine(c.commandLine), c.path) << c.name;
}

TEST(SpaceTexts, AreTheLogEntriesWithTheirBlanks)
{
    // Both sizes exceed 4294967295, so a value cut to 32 bits would show in the text. The blank at
    // the end is part of the entry.
    EXPECT_EQ(SpaceNeedText("C:\\a\\Unfurl.exe", 5000000000ull, 15000000000ull),
              "Patch file: C:\\a\\Unfurl.exe , size: 5000000000 bytes , need free space 15000000000 bytes for "
              "extracting patch file ");
    EXPECT_EQ(FreeSpaceText(0), "Free disk space: 0 bytes");
    EXPECT_EQ(FreeSpaceText(18446744073709551615ull), "Free disk space: 18446744073709551615 bytes");
}

TEST(UnregisteredSuiteBox, ChoosesTheTextByTheCodePage)
{
    const BoxText gbk = UnregisteredSuiteBox(936);
    // "您的系统中没有安装霁桐Office 或霁桐Office 注册信息损坏，安装将终止。" and "警告".
    EXPECT_EQ(gbk.text,
              "\xC4\xFA\xB5\xC4\xCF\xB5\xCD\xB3\xD6\xD0\xC3\xBB\xD3\xD0\xB0\xB2\xD7\xB0\xF6\xAB\xCD\xA9Office \xBB\xF2"
              "\xF6\xAB\xCD\xA9Office \xD7\xA2\xB2\xE1\xD0\xC5\xCF\xA2\xCB\xF0\xBB\xB5\xA3\xAC\xB0\xB2\xD7\xB0\xBD\xAB"
              "\xD6\xD5\xD6\xB9\xA1\xA3");
    EXPECT_EQ(gbk.caption, "\xBE\xAF\xB8\xE6");
    const BoxText big5 = UnregisteredSuiteBox(950);
    // "Tavo Office 無法安裝或註冊資訊已損壞。Tavo Office 線上升級將結束。" in Big5.
    EXPECT_EQ(big5.text.substr(0, 14), "Tavo Office \xB5L");
    // The count covers the rest of the text: 24 ASCII characters and 21 Big5 characters of two
    // bytes make 66.
    EXPECT_EQ(big5.text.size(), 66u);
    EXPECT_EQ(big5.caption, "Warning");
    // Only 936 and 950 have texts of their own; Japanese (932) and UTF-8 (65001) get the English
    // one too.
    for (unsigned other : {1252u, 932u, 0u, 65001u}) {
        const BoxText english = UnregisteredSuiteBox(other);
        EXPECT_EQ(english.text,
                  " Tavo Office cannot be installed in your system or Tavo Office register-information has been "
                  "damaged. Tavo Office On-line Update will terminate.")
            << other;
        EXPECT_EQ(english.caption, "Warning") << other;
    }
}

TEST(JreUserText, PutsTheProcessIdBeforeTheText)
{
    const std::string text = JreUserText(1234);
    // Six bytes are the four digits and one two-byte GBK character, with no separator between
    // them.
    EXPECT_EQ(text.substr(0, 6), "1234\xBD\xF8");  // "进"
    EXPECT_EQ(text.size(), 4u + 34u);
}

TEST(PatchCommand, QuotesTheProgramAndAppendsTheOptionsInOrder)
{
    struct Case {
        const char* autoOption;
        const char* modeOption;
        const char* command;
    } cases[] = {
        {"", "", "\"C:\\T\\TavoPatch1234\\Patch.exe\""},
        {" -auto", "", "\"C:\\T\\TavoPatch1234\\Patch.exe\" -auto"},
        {" -auto", " -wp", "\"C:\\T\\TavoPatch1234\\Patch.exe\" -auto -wp"},
        {"", " -tavo", "\"C:\\T\\TavoPatch1234\\Patch.exe\" -tavo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PatchCommand("C:\\T\\TavoPatch1234", c.autoOption, c.modeOption), c.command);
    }
}

// A backslash right before the closing quote would be read as an escaped quote by the usual
// Windows argument parsing, so the target folder must end without one.
TEST(ExtractorCommandLine, QuotesEveryPathAndLeavesNoTrailingBackslash)
{
    EXPECT_EQ(ExtractorCommandLine("C:\\t y\\TavoPatch7\\UnRAR.exe", "C:\\t y\\TavoPatch7\\patch.rar",
                                   "C:\\t y\\TavoPatch7"),
              "\"C:\\t y\\TavoPatch7\\UnRAR.exe\" x \"C:\\t y\\TavoPatch7\\patch.rar\" \"C:\\t y\\TavoPatch7\"");
}

// Classes 1 to 3 get the library path bare; the other classes in the table, the unknown -1 among
// them, get it quoted. The patch command keeps its own quotes and follows the entry point name
// after one blank.
TEST(HandOffCommandLine, QuotesTheLibraryExceptOnTheWindows95Family)
{
    const std::string patch = "\"C:\\T\\TavoPatch1234\\Patch.exe\" -auto";
    struct Case {
        const char* name;
        int versionClass;
        std::string line;
    } cases[] = {
        {"XP", 6, "RUNDLL32.exe \"C:\\T\\Tidy.dll\",MagicDel " + patch},
        {"7", 8, "RUNDLL32.exe \"C:\\T\\Tidy.dll\",MagicDel " + patch},
        {"unknown", -1, "RUNDLL32.exe \"C:\\T\\Tidy.dll\",MagicDel " + patch},
        {"NT 4", 4, "RUNDLL32.exe \"C:\\T\\Tidy.dll\",MagicDel " + patch},
        {"95", 1, "RUNDLL32.exe C:\\T\\Tidy.dll,MagicDel " + patch},
        {"Me", 2, "RUNDLL32.exe C:\\T\\Tidy.dll,MagicDel " + patch},
        {"98", 3, "RUNDLL32.exe C:\\T\\Tidy.dll,MagicDel " + patch},
    };
    for (const Case& c : cases) EXPECT_EQ(HandOffCommandLine("C:\\T\\Tidy.dll", c.versionClass, patch), c.line) << c.name;
}

}  // namespace
