/*
 * Checks how a count of privileges becomes a rights level and how placeholders in a path are
 * replaced by folders. The placeholder functions get the values and the test for lead bytes from
 * the caller, so the cases depend neither on the machine's folders nor on its code page. One
 * search picks the placeholder, and the expansion then replaces that one wherever it occurs.
 */
#include <gtest/gtest.h>

#include "common/text/mbcs.h"
#include "patch/system_rules.h"

namespace {

// Treats each byte as a character of its own, which is enough for the ASCII paths.
bool NoLeadBytes(unsigned char)
{
    return false;
}

// The cases sit on both sides of each step: below 4 gives -1, 4 to 15 gives 0, 16 to 20 gives 2,
// and from 21 on it is 3.
TEST(RightsLevelForPrivilegeCount, FollowsThePrivilegeTable)
{
    struct Case {
        long count;
        int level;
    } cases[] = {
        {-5, -1}, {0, -1}, {3, -1}, {4, 0}, {5, 0}, {15, 0}, {16, 2}, {20, 2}, {21, 3}, {35, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(RightsLevelForPrivilegeCount(c.count), c.level) << c.count;
}

// The cases fix the order of search: JAVA_HOME, TARGETDIR, WINDIR. The first one present is
// replaced at each place it occurs, and other placeholders stay as text.
TEST(ExpandPlaceholdersWith, ReplacesOnlyTheFirstPlaceholderFound)
{
    PlaceholderValues values;
    values.javaHome = "C:\\Suite\\Jre";
    values.installDir = "C:\\Program Files\\Suite";
    values.windowsFolder = "C:\\WINDOWS";
    values.systemFolder = "c:\\windows\\system32";
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"TARGETDIR\\WINDIR\\a.txt", "C:\\Program Files\\Suite\\WINDIR\\a.txt"},
        {"WINDIR\\TARGETDIR", "WINDIR\\C:\\Program Files\\Suite"},  // the table's order, not the path's
        {"WINFONTSDIR\\x.ttf", "C:\\WINDOWS\\Fonts\\x.ttf"},
        {"WINSYSTEMDIR\\a.dll", "c:\\windows\\system32\\a.dll"},
        {"WINDIR\\win.ini", "C:\\WINDOWS\\win.ini"},
        {"JAVA_HOME\\bin\\TARGETDIR", "C:\\Suite\\Jre\\bin\\TARGETDIR"},
        {"TARGETDIR\\a;TARGETDIR\\b", "C:\\Program Files\\Suite\\a;C:\\Program Files\\Suite\\b"},
        {"TARGETDIRTARGETDIR", "C:\\Program Files\\SuiteC:\\Program Files\\Suite"},
        {"C:\\plain\\path.txt", "C:\\plain\\path.txt"},
        {"targetdir\\a.txt", "targetdir\\a.txt"},  // case-sensitive
        {"TARGETDI\\a.txt", "TARGETDI\\a.txt"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        ExpandPlaceholdersWith(path, values, NoLeadBytes);
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

TEST(ExpandPlaceholdersWith, AValueHoldingThePlaceholderIsNotExpandedAgain)
{
    PlaceholderValues values;
    values.installDir = "D:\\TARGETDIR";
    // The search must go on behind the inserted value; starting again at its beginning would find
    // the same placeholder without end.
    std::string path = "TARGETDIR\\a\\TARGETDIR";
    ExpandPlaceholdersWith(path, values, NoLeadBytes);
    EXPECT_EQ(path, "D:\\TARGETDIR\\a\\D:\\TARGETDIR");
}

TEST(ExpandPlaceholdersWith, OnlyTheFoundPlaceholdersValueIsNeeded)
{
    // The system folder is left empty, as the caller leaves it unless WINSYSTEMDIR is found.
    PlaceholderValues values;
    values.windowsFolder = "C:\\WINDOWS";
    std::string path = "WINDIR\\WINSYSTEMDIR";
    ExpandPlaceholdersWith(path, values, NoLeadBytes);
    EXPECT_EQ(path, "C:\\WINDOWS\\WINSYSTEMDIR");
    // WINSYSTEMDIR is searched for before WINFONTSDIR, although it stands later in this path.
    EXPECT_EQ(FirstPlaceholderIn("WINFONTSDIR\\WINSYSTEMDIR", NoLeadBytes), Placeholder::WinSystemDir);
    EXPECT_EQ(FirstPlaceholderIn("C:\\x", NoLeadBytes), Placeholder::None);
}

TEST(ExpandPlaceholdersWith, NeverMatchesInsideADoubleByteCharacter)
{
    PlaceholderValues values;
    values.installDir = "C:\\Suite";
    values.windowsFolder = "C:\\WINDOWS";
    // GBK 0xB157 is a character whose second byte is 'W': "<B1 57>INDIR" reads as that character
    // and "INDIR", not as WINDIR.
    const std::string chinese = "C:\\\xb1WINDIR\\a.txt";
    std::string path = chinese;
    EXPECT_EQ(FirstPlaceholderIn(path, IsGbkLeadByte), Placeholder::None);
    ExpandPlaceholdersWith(path, values, IsGbkLeadByte);
    EXPECT_EQ(path, chinese);

    // After a whole character the placeholder counts, and the character stays whole.
    path = "\xb2\xe2WINDIR\\a.txt";
    EXPECT_EQ(FirstPlaceholderIn(path, IsGbkLeadByte), Placeholder::WinDir);
    ExpandPlaceholdersWith(path, values, IsGbkLeadByte);
    // The literal is split because the C would otherwise be read as a further hex digit of the
    // escape before it.
    EXPECT_EQ(path, "\xb2\xe2" "C:\\WINDOWS\\a.txt");
}

}  // namespace
