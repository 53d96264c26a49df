// IniText in memory: the bounds a numbered list's readers rely on, the 64-bit count, the reuse of
// the lines between reads, and that IniFile, which reads files through it, answers the same.
#include "common/ini/ini_text.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/ini/ini_file.h"
#include "common/text/mbcs.h"
#include "tests/unit/scratch_folder.h"

namespace {

IniText TextOf(std::string bytes, LeadByteTest isLeadByte = IsGbkLeadByte)
{
    IniText text(isLeadByte);
    text.Assign(bytes);
    return text;
}

TEST(IniText, HighestNumberedKeyCountsOnlyKeysALookupFinds)
{
    struct Case {
        const char* name;
        std::string text;
        std::string section;
        std::int32_t expected;
    } cases[] = {
        {"highest, not last", "[s]\nfile2=a\nfile4=b\nfile3=c\n", "s", 4},
        {"blanks around the key", "[s]\n  file2 \t= a\n", "s", 2},
        {"leading zeros do not count", "[s]\nfile01=a\nfile004=b\nfile0=c\nfile2=d\n", "s", 2},
        // A list written out in full reaches no number above the lines that hold it.
        {"a number as high as the lines counts", "[s]\n\n\nfile4=a\n", "s", 4},
        {"a number above the lines does not", "[s]\nfile4=a\nfile2=b\n", "s", 2},
        {"the largest int32 alone does not", "[s]\nfile2147483647=a\n", "s", 0},
        {"beyond int32 does not count", "[s]\nfile2147483648=a\nfile9999999999=b\nfile3=c\n", "s", 3},
        {"long digit runs do not count", "[s]\nfile00000000004=a\nfile99999999999999999999=b\nfile3=c\n", "s", 3},
        {"sign or blank among the digits", "[s]\nfile+1=a\nfile-2=b\nfile 3=c\nfile4x=d\n", "s", 0},
        {"the prefix alone or a longer word", "[s]\nfile=a\nfiles2=b\nfil3=c\n", "s", 0},
        {"key only in a later section", "[s]\nfile1=a\n[t]\nfile3=b\n", "s", 1},
        {"key only in a second section of the name", "[s]\nfile1=a\n[t]\n[s]\nfile5=b\n", "s", 1},
        {"indented header ends the section", "[s]\nfile1=a\n  [t]\nfile4=b\n", "s", 1},
        {"key before any header", "file3=a\n[s]\nfile1=b\n", "s", 1},
        {"missing section", "[t]\nfile2=a\n", "s", 0},
        {"line without '='", "[s]\nfile3\nfile2=b\n", "s", 2},
        {"commented line", "[s]\n;file4=a\n  ; file3=b\nfile1=c\n", "s", 1},
        {"GBK value with trail bytes '\\' and '=', a lone lead byte last", "[s]\nfile2=\xb5\x5c\xd6\x3d\nfile3=\x81",
         "s", 3},
        // The only '=' is the second byte of a double-byte character: no entry for lookup.
        {"GBK '=' trail is no delimiter", "[s]\nfile3\x81=x\nfile1=a\n", "s", 1},
        {"GBK section name with a ']' trail", "[\x8d\x5d]\nfile2=\xb0\xb2\n", "\x8d\x5d", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IniText text = TextOf(c.text);
        EXPECT_EQ(text.HighestNumberedKey(c.section, "file"), c.expected);
        // The reader of the list looks the highest number up: it must find an entry there.
        if (c.expected > 0) {
            EXPECT_NE(text.GetString(c.section, "file" + std::to_string(c.expected), "\x01"), "\x01");
        }
    }
}

TEST(IniText, GetInt64ReadsLikeAtoiAndSaturates)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* value;  // null: no entry
        std::int64_t defaultValue;
        std::int64_t expected;
        std::int32_t defaultValue32;  // GetInt of the same entry
        std::int32_t expected32;
    } cases[] = {
        {nullptr, -5, -5, -5, -5},
        {nullptr, kMin, kMin, kMin32, kMin32},
        {nullptr, kMax, kMax, kMax32, kMax32},
        {"", 7, 0, 7, 0},
        {"abc", 7, 0, 7, 0},
        {"42abc", 7, 42, 7, 42},
        {"  +12 3", 7, 12, 7, 12},
        {"-0", 7, 0, 7, 0},
        {"- 5", 7, 0, 7, 0},
        {"+-5", 7, 0, 7, 0},
        {"0x10", 7, 0, 7, 0},
        {"1e3", 7, 1, 7, 1},
        {"\xb5\x31", 7, 0, 7, 0},  // a GBK character first, even one whose second byte is a digit
        {"000000000000000000000000042", 7, 42, 7, 42},
        {"4294967297", 7, 4294967297, 7, kMax32},
        {"-2147483649", 7, -2147483649, 7, kMin32},
        {"9223372036854775807", 7, kMax, 7, kMax32},
        {"9223372036854775808", 7, kMax, 7, kMax32},
        {"-9223372036854775808", 7, kMin, 7, kMin32},
        {"-9223372036854775809", 7, kMin, 7, kMin32},
        {"99999999999999999999999999999", 7, kMax, 7, kMax32},
    };
    for (const Case& c : cases) {
        const std::string text = c.value == nullptr ? "[s]\nother=1\n" : "[s]\nk=" + std::string(c.value) + "\n";
        SCOPED_TRACE(text);
        const IniText ini = TextOf(text);
        EXPECT_EQ(ini.GetInt64("s", "k", c.defaultValue), c.expected);
        EXPECT_EQ(ini.GetInt("s", "k", c.defaultValue32), c.expected32);
    }
}

// Assign keeps the lines when it gets the bytes they were split from or saved as, and only then.
TEST(IniText, AssignSplitsAgainUnlessTheLinesAreTheBytesSplit)
{
    struct Case {
        const char* name;
        std::string first;
        std::string value;  // written to [s] k after the first Assign
        bool markSaved;     // Bytes() handed to MarkSaved after the write
        bool assignSaved;   // the second Assign gets the saved bytes rather than `first` again
        std::vector<std::string> lines;
        std::string lookup;  // the value of [s] k then
    } cases[] = {
        {"same bytes again: the unsaved write is dropped", "[s]\nk=1\n", "2", false, false, {"[s]", "k=1"}, "1"},
        {"same bytes again: the inserted line is gone", "[s]\n[t]\nk=7\n", "2", false, false, {"[s]", "[t]", "k=7"},
         "D"},
        {"same bytes again: the added line is gone", "[s]\n", "2", false, false, {"[s]"}, "D"},
        {"saved, then the first bytes again", "[s]\nk=1\n", "2", true, false, {"[s]", "k=1"}, "1"},
        {"saved bytes read back", "[s]\nk=1\n", "2", true, true, {"[s]", "k=2"}, "2"},
        {"saved value with LF splits on reading back", "[s]\nk=1\n", "a\nb", true, true, {"[s]", "k=a", "b"}, "a"},
        {"saved value with CR LF splits on reading back", "[s]\n", "a\r\nb", true, true, {"[s]", "k=a", "b"}, "a"},
        {"saved value ending in CR keeps it", "[s]\n", "v\r", true, true, {"[s]", "k=v\r"}, "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniText text(IsGbkLeadByte);
        std::string bytes = c.first;
        text.Assign(bytes);
        text.WriteString("s", "k", c.value);
        // A lookup between the write and the next Assign, so that nothing it keeps about the
        // written lines can outlive them.
        EXPECT_NE(text.GetString("s", "k", "D"), "D");
        std::string held = c.first;
        std::string saved;
        if (c.markSaved) {
            saved = text.Bytes();
            held = saved;
            text.MarkSaved(saved);
        }
        std::string second = c.assignSaved ? saved : c.first;
        text.Assign(second);
        EXPECT_EQ(text.lines(), c.lines);
        EXPECT_EQ(text.GetString("s", "k", "D"), c.lookup);
        // The buffer handed in comes back holding the bytes the text held before.
        EXPECT_EQ(second, held);
    }
}

TEST(IniText, AnswersAsIniFileDoesOnTheSameBytes)
{
    ScratchFolder folder;
    ASSERT_TRUE(folder.ok());
    const std::vector<std::pair<std::string, std::string>> lookups = {
        {"version", "new_tvo_version"}, {"resource", "resource_num"}, {"resource", "path1"},
        {"s", "k"},                     {"", "k"},                    {"\x8d\x5d", "\x95\x5b"},
        {"s", ""},
    };
    const std::string texts[] = {
        "; made by the pack builder\r\n[version]\r\nnew_tvo_version=0\r\n[resource]\r\nresource_num=1\r\n"
        "resource1=HelpFiles\r\npath1=TARGETDIR\r\n",
        "  [ version ] x\n;new_tvo_version=9\nnew_tvo_version = 6.1 = x\n[version]\nnew_tvo_version=dup\n[broken\nk\n"
        "=empty key\nk=after\n\r\r\n\x1a\nkey=\x81",
        "[\x8d\x5d]\r\n\x95\x5b=\xb0\xb2\xd7\xb0;[]\r\n[s]\rk=lone CR\r\nk=2\r",
        std::string("[s]\nk=a\0b\n[resource]\npath1=\\help\n", 32),
    };
    for (const std::string& bytes : texts) {
        SCOPED_TRACE(bytes);
        const std::string path = folder.File("same.ini");
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(out.good());
        }
        IniFile file(path, IsGbkLeadByte);
        ASSERT_TRUE(file.Load());
        const IniText text = TextOf(bytes);
        EXPECT_EQ(text.lines(), file.lines());
        for (const auto& [section, key] : lookups) {
            SCOPED_TRACE(section + "/" + key);
            EXPECT_EQ(text.GetString(section, key, "D"), file.GetFileString(section, key, "D"));
            EXPECT_EQ(text.GetInt(section, key, 5), file.GetInt(section, key, 5));
        }
    }
}

}  // namespace
