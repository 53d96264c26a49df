// The double-byte aware searches every path and INI line goes through, with a GBK-like lead-byte
// test: 0x81..0xFE begin a character, whose second byte may be '\', '[' or '=' (0x5C, 0x5B, 0x3D).
#include <gtest/gtest.h>

#include "common/text/mbcs.h"

namespace {

bool SingleByte(unsigned char)
{
    return false;
}

TEST(Mbcs, DelimiterSearchesStepOverWholeCharacters)
{
    struct Case {
        std::string text;
        char delimiter;
        size_t first;  // with the GBK test
        size_t last;
        size_t firstSingleByte;
    } cases[] = {
        {"a\\b\\c", '\\', 1, 3, 1},
        {"\x95\\x\\y", '\\', 3, 3, 1},          // 0x955C is one character
        {"\x95\\", '\\', std::string::npos, std::string::npos, 1},
        {"k\x95[=v", '=', 3, 3, 3},
        {"\x95[", '[', std::string::npos, std::string::npos, 1},
        {"\x95", '\\', std::string::npos, std::string::npos, std::string::npos},  // a lone lead byte at the end
        {"", '=', std::string::npos, std::string::npos, std::string::npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindDelimiter(c.text, c.delimiter, IsGbkLeadByte), c.first) << c.text;
        EXPECT_EQ(FindLastDelimiter(c.text, c.delimiter, IsGbkLeadByte), c.last) << c.text;
        EXPECT_EQ(FindDelimiter(c.text, c.delimiter, SingleByte), c.firstSingleByte) << c.text;
    }
    EXPECT_EQ(FindDelimiter("a\\b\\c", '\\', IsGbkLeadByte, 2), 3u);
}

TEST(Mbcs, ReplacementAndContainmentMatchOnCharacterBoundaries)
{
    // "\x95\\TARGETDIR": the 0x5C after 0x95 belongs to the character, so "\TARGETDIR" does not
    // begin there.
    EXPECT_EQ(ReplaceAllText("\x95\\TARGETDIR", "\\TARGETDIR", "X", IsGbkLeadByte), "\x95\\TARGETDIR");
    EXPECT_EQ(ReplaceAllText("\x95\\TARGETDIR", "\\TARGETDIR", "X", SingleByte), "\x95X");
    EXPECT_EQ(ReplaceAllText("C:\\P\\resource\\a\\C:\\P\\resource", "C:\\P\\resource", "D:", IsGbkLeadByte),
              "D:\\a\\D:");
    EXPECT_EQ(ReplaceAllText("abc", "", "x", IsGbkLeadByte), "abc");
    EXPECT_EQ(ReplaceAllText("a.pack.gz.pack.gz", ".pack.gz", ".jar", IsGbkLeadByte), "a.jar.jar");

    EXPECT_TRUE(ContainsText("MY\xb2\xe2TAVO_WRITER.EXE", "TAVO_WRITER.EXE", IsGbkLeadByte));
    EXPECT_FALSE(ContainsText("\x95T", "T", IsGbkLeadByte));  // 0x9554 is one character
    EXPECT_TRUE(ContainsText("\x95T", "T", SingleByte));
    EXPECT_TRUE(ContainsText("anything", "", IsGbkLeadByte));
}

}  // namespace
