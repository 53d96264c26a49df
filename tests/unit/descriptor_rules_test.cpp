// The rules by which Patch reads a pack's descriptor: how far a numbered list is read, and which
// resource names and target folders it may act on.
#include "common/text/mbcs.h"
#include "patch/descriptor_rules.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// With this test each byte is a character of its own, so the `single` columns below show how the
// same bytes read when 0x5C is always a separator and 0x3A always a colon.
bool NoLeadBytes(unsigned char)
{
    return false;
}

// The text gets the GBK lead-byte test, so the rows with Chinese names are read as double-byte
// text. Callers that need the text for more than one call keep the result in a variable.
IniText TextOf(std::string bytes)
{
    IniText text(IsGbkLeadByte);
    text.Assign(bytes);
    return text;
}

// The length read is the declared count, cut to the highest entry number found under one of the
// prefixes; a negative count gives 0. Gaps do not end a list: with file1 and file4 and a count of
// 5, the length is 4. An entry numbered above the text's line count is ignored, not clamped:
// file1, file2 and file99999999 in five lines give 2, not 5.
TEST(ReadListLength, BoundsTheCountByTheEntriesPresent)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // The rows of the table hold references to these lists, so the lists must outlive it. With two
    // prefixes an entry counts when either key is there: path5 without resource5 still makes the
    // length 5.
    const std::vector<std::string_view> resourceKeys = {"resource", "path"};
    const std::vector<std::string_view> nameKeys = {"name"};
    const std::vector<std::string_view> fileKeys = {"file"};
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* countKey;
        const std::vector<std::string_view>& prefixes;
        // The count as the descriptor states it, before any bound: -3 stays -3, and text that is
        // no number gives 0. It needs 64 bits, as 4294967297 is 2^32 + 1 and would otherwise turn
        // into 1.
        std::int64_t declared;
        // How far a caller may loop. The last two rows pin the line bound: a blank line makes the
        // text four lines long and lets file4 count, while without it there are three lines and
        // the length is 0.
        std::int32_t read;
    } cases[] = {
        {"count and entries agree", "[resource]\nresource_num=2\nresource1=a\npath1=b\nresource2=c\npath2=d\n",
         "resource", "resource_num", resourceKeys, 2, 2},
        {"count 0", "[resource]\nresource_num=0\nresource1=a\npath1=b\n", "resource", "resource_num", resourceKeys, 0,
         0},
        {"negative count", "[resource]\nresource_num=-3\nresource1=a\n", "resource", "resource_num", resourceKeys, -3,
         0},
        {"count not a number", "[resource]\nresource_num=two\nresource1=a\n", "resource", "resource_num",
         resourceKeys, 0, 0},
        {"count with text after the digits", "[resource]\nresource_num=2 entries\nresource1=a\nresource2=b\n",
         "resource", "resource_num", resourceKeys, 2, 2},
        {"no count", "[resource]\nresource1=a\npath1=b\n", "resource", "resource_num", resourceKeys, 0, 0},
        // Read in 32 bits with wrap-around this would be 1.
        {"count beyond 32 bits", "[resource]\nresource_num=4294967297\nresource1=a\nresource2=b\n", "resource",
         "resource_num", resourceKeys, 4294967297, 2},
        {"count beyond 64 bits saturates", "[resource]\nresource_num=99999999999999999999\nresource1=a\n",
         "resource", "resource_num", resourceKeys, kMax, 1},
        {"99999 with 2 entries", "[resource]\nresource_num=99999\nresource1=a\npath1=b\nresource2=c\npath2=d\n",
         "resource", "resource_num", resourceKeys, 99999, 2},
        {"count smaller than the entries", "[resource]\nresource_num=1\nresource1=a\npath1=b\nresource2=c\npath2=d\n",
         "resource", "resource_num", resourceKeys, 1, 1},
        {"highest entry only under the other prefix",
         "[resource]\nresource_num=9\nresource1=a\npath1=b\npath3=c\npath5=d\n", "resource", "resource_num",
         resourceKeys, 9, 5},
        {"entries only in another section", "[resource]\nresource_num=3\n[other]\nresource3=a\npath3=b\n",
         "resource", "resource_num", resourceKeys, 3, 0},
        {"missing section", "[version]\nnew_tvo_version=0\n", "resource", "resource_num", resourceKeys, 0, 0},
        {"package list", "[package]\ncount=7\nname1=a.jar\nname2=b.jar\nname3=c.jar\n", "package", "count", nameKeys,
         7, 3},
        {"package list: a resource key is no entry", "[package]\ncount=7\nresource4=a\nname2=b.jar\n", "package",
         "count", nameKeys, 7, 2},
        {"deletion list with a gap", "[delfile]\ndelfile_num=5\nfile1=C:\\a\nfile4=C:\\b\n", "delfile",
         "delfile_num", fileKeys, 5, 4},
        // An entry numbered above the descriptor's lines is no entry a list written out in full
        // can reach; counting it would make the run look up every number below it.
        {"huge count and one entry numbered near the top",
         "[resource]\nresource_num=2147483647\nresource2147483647=a\npath2147483647=b\n", "resource", "resource_num",
         resourceKeys, 2147483647, 0},
        {"huge entry number among a few entries",
         "[delfile]\ndelfile_num=99999999\nfile1=a\nfile2=b\nfile99999999=c\n", "delfile", "delfile_num", fileKeys,
         99999999, 2},
        {"entry numbered as the descriptor has lines", "[delfile]\ndelfile_num=9\n\nfile4=a\n", "delfile",
         "delfile_num", fileKeys, 9, 4},
        {"entry numbered one above", "[delfile]\ndelfile_num=9\nfile4=a\n", "delfile", "delfile_num", fileKeys, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListLength length = ReadListLength(TextOf(c.text), c.section, c.countKey, c.prefixes);
        EXPECT_EQ(length.declared, c.declared);
        EXPECT_EQ(length.read, c.read);
    }
}

// The result has one entry for each number from 1 to the length, even where keys are missing, so a
// gap shows up as an incomplete entry and does not shift the later ones. A key given twice in the
// section keeps its first value, and the same key in another section has no effect.
TEST(ReadResourceEntries, ReadsEveryNumberUpToTheLength)
{
    struct Entry {
        std::string resource;
        std::string path;
        // False when either value reads as "0", which is also what a missing key yields; the two
        // cases cannot be told apart. Empty values do count as present, so "resource2=" with
        // "path2=" is complete.
        bool complete;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Entry> entries;
    } cases[] = {
        {"help-file pack", "[version]\nnew_tvo_version=0\n[resource]\nresource_num=1\nresource1=HelpFiles\n"
                           "path1=TARGETDIR\n",
         {{"HelpFiles", "TARGETDIR", true}}},
        {"missing keys read as \"0\"", "[resource]\nresource_num=3\nresource1=a\npath2=b\nresource3=c\npath3=d\n",
         {{"a", "0", false}, {"0", "b", false}, {"c", "d", true}}},
        {"a value of \"0\" is absent, an empty one is not", "[resource]\nresource_num=2\nresource1=0\npath1=x\n"
                                                           "resource2=\npath2=\n",
         {{"0", "x", false}, {"", "", true}}},
        {"first of two entries, the other section passed over",
         "[resource]\nresource_num=1\nresource1=a\nresource1=b\npath1=c\n[x]\npath1=d\n", {{"a", "c", true}}},
        {"GBK name and target", "[resource]\nresource_num=1\nresource1=\xb0\xef\xd6\xfa\\\xb5\x5c\n"
                                "path1=TARGETDIR\\\xce\xc4\xb5\xb5\n",
         {{"\xb0\xef\xd6\xfa\\\xb5\x5c", "TARGETDIR\\\xce\xc4\xb5\xb5", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IniText text = TextOf(c.text);
        // The length must come from the same text that is read next, as it decides how many
        // numbers are looked up.
        const ListLength length = ReadListLength(text, "resource", "resource_num", {"resource", "path"});
        const std::vector<ResourceEntry> entries = ReadResourceEntries(text, length);
        // This has to stop the test on a mismatch: the loop below indexes the expected entries by
        // the actual count and would run past their end.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            // Numbers start at 1 like the key suffixes, so the entry at index 0 belongs to
            // resource1 and path1.
            EXPECT_EQ(entries[i].number, static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(entries[i].resource, c.entries[i].resource) << i;
            EXPECT_EQ(entries[i].path, c.entries[i].path) << i;
            EXPECT_EQ(entries[i].Complete(), c.entries[i].complete) << i;
        }
    }
}

// The rule judges the text alone and resolves nothing: "a\..\b" would end up inside the folder,
// yet it is refused. A component of dots and blanks with two or more dots counts as a parent step,
// because Windows drops trailing dots and blanks from names; ".. ", "..." and ". ." are such
// cases. A single "." is allowed, and so are names that merely begin or end with dots, such as
// "..a". A leading separator, a colon anywhere and an empty path are refused.
TEST(StaysInsideFolder, RefusesEveryWayOutOfTheResourceFolder)
{
    struct Case {
        std::string relative;
        // The two results differ where a second byte looks like syntax. In B5 5C 2E 2E the first
        // two bytes are one character under GBK, so the component is an ordinary name ending in
        // two dots. Read singly, 0x5C separates and ".." stands alone, which is refused.
        bool gbk;  // with the GBK lead-byte test
        bool single;  // with no lead bytes
    } cases[] = {
        {"HelpFiles", true, true},
        {"help\\index.html", true, true},
        {"help/index.html", true, true},
        {"a\\.\\b", true, true},
        {"..a", true, true},
        {"a..", true, true},
        {"a\\..b\\c", true, true},
        {"help\\", true, true},
        {"..\\x", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a\\..\\b", false, false},
        {"a/../b", false, false},
        {"a\\..", false, false},
        {".. ", false, false},
        {"...", false, false},
        {"a\\. .\\b", false, false},
        {"a\\ ..\\b", false, false},
        {"\\x", false, false},
        {"/x", false, false},
        {"\\\\server\\share", false, false},
        {"C:x", false, false},
        {"C:\\x", false, false},
        {"a:b", false, false},
        {"file.txt:stream", false, false},
        {"", false, false},
        // GBK characters whose second byte is 0x5C are no separators.
        {"\xb0\xef\xd6\xfa\\\xb5\x5c", true, true},
        {"\xb5\x5c..", true, false},
        {"\xb5\x5c..\\x", true, false},
        {"\xb5\x5c\\..", false, false},
        {"\xb5\x5cx", true, true},
        {"\x81:", true, false},   // the colon is the second byte of a character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StaysInsideFolder(c.relative, IsGbkLeadByte), c.gbk) << c.relative;
        EXPECT_EQ(StaysInsideFolder(c.relative, NoLeadBytes), c.single) << c.relative;
    }
}

// A drive path needs one letter and a colon, followed by a separator or the end: "c:" passes,
// while "C:x" depends on the drive's current folder and fails. A share needs two separators and
// then a server name; an empty name, "." and "?" are refused, which keeps out device paths such as
// "\\.\PhysicalDrive0". Placeholders like TARGETDIR or %TEMP% are not expanded here, so they count
// as relative. Parent steps are refused even where the path would stay on the drive, as in
// "C:\a\..\b".
TEST(IsAbsoluteWithoutParentStep, AcceptsOnlyDrivePathsAndSharesWithoutParentSteps)
{
    struct Case {
        std::string path;
        // B5 5C followed by ".." is a single component under GBK and passes. With a further 0x5C
        // between them, ".." is a component of its own under both tests, and the path is refused.
        bool gbk;     // with the GBK lead-byte test
        bool single;  // with no lead bytes
    } cases[] = {
        {"C:\\x", true, true},
        {"c:", true, true},
        {"C:", true, true},
        {"C:\\", true, true},
        {"D:/x/y", true, true},
        {"C:\\a\\.\\b", true, true},
        {"C:\\a..\\b", true, true},
        {"\\\\server\\share\\x", true, true},
        {"//server/share", true, true},
        {"\\\\.\\PhysicalDrive0", false, false},
        {"\\\\?\\C:\\x", false, false},
        {"//./PhysicalDrive0", false, false},
        {"\\\\\\x", false, false},
        {"\\\\", false, false},
        {"NOSUCH\\x", false, false},
        {"%TEMP%\\x", false, false},
        {"TARGETDIR", false, false},
        {"\\x", false, false},
        {"C:x", false, false},
        {"1:\\x", false, false},
        {"CC:\\x", false, false},
        {"", false, false},
        {"C:\\a\\..\\b", false, false},
        {"C:\\a\\..", false, false},
        {"C:\\a/../b", false, false},
        {"C:\\...\\b", false, false},
        {"C:\\.. \\b", false, false},
        {"\\\\server\\share\\..\\x", false, false},
        {"\\\\..\\x", false, false},
        // GBK: a character whose second byte is 0x5C does not end a component.
        {"C:\\\xb0\xb2\xd7\xb0\\\xb5\x5c", true, true},
        {"C:\\\xb5\x5c..\\x", true, false},
        {"C:\\\xb5\x5c\\..\\x", false, false},
        {"\\\\\xb7\xfe\xce\xf1\\\xb9\xb2\xcf\xed\\x", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAbsoluteWithoutParentStep(c.path, IsGbkLeadByte), c.gbk) << c.path;
        EXPECT_EQ(IsAbsoluteWithoutParentStep(c.path, NoLeadBytes), c.single) << c.path;
    }
}

// Whether the last byte is a separator depends on the characters before it, so looking back one
// byte is not enough. In B0 B2 B5 5C the pairs are B0 B2 and B5 5C, and nothing may be cut;
// pairing from B2 would leave 5C looking like a separator. A drive root loses its separator too
// and becomes "C:", and a path of separators alone becomes empty.
TEST(WithoutTrailingSeparators, DropsOnlySeparatorsThatBeginACharacter)
{
    struct Case {
        std::string path;
        // For B5 5C 5C 5C the first 5C belongs to the character and stays, while the other two go.
        // The `single` column loses all three and keeps a bare B5.
        std::string gbk;     // with the GBK lead-byte test
        std::string single;  // with no lead bytes
    } cases[] = {
        {"C:\\x\\", "C:\\x", "C:\\x"},
        {"C:\\x\\\\", "C:\\x", "C:\\x"},
        {"C:\\x/", "C:\\x", "C:\\x"},
        {"C:\\x\\/\\", "C:\\x", "C:\\x"},
        {"C:\\", "C:", "C:"},
        {"C:\\x", "C:\\x", "C:\\x"},
        {"\\\\", "", ""},
        {"", "", ""},
        // The last byte 0x5C is the second byte of a character: the path stays as it is.
        {"C:\\\xb5\x5c", "C:\\\xb5\x5c", "C:\\\xb5"},
        {"C:\\\xb5\x5c\\", "C:\\\xb5\x5c", "C:\\\xb5"},
        {"C:\\\xb5\x5c\\\\", "C:\\\xb5\x5c", "C:\\\xb5"},
        {"C:\\\xb0\xb2\xb5\x5c", "C:\\\xb0\xb2\xb5\x5c", "C:\\\xb0\xb2\xb5"},
        // Cutting this '/' would leave a lone lead byte that the next '\' appended would complete.
        {"C:\\\xb5/", "C:\\\xb5/", "C:\\\xb5"},
        {"C:\\\xb5\\/", "C:\\\xb5\\", "C:\\\xb5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithoutTrailingSeparators(c.path, IsGbkLeadByte), c.gbk) << c.path;
        EXPECT_EQ(WithoutTrailingSeparators(c.path, NoLeadBytes), c.single) << c.path;
    }
}

}  // namespace
