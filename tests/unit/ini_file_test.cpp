/*
 * Checks an INI reader and writer against real files: a test writes exact bytes, lets an IniFile
 * read or change them, then compares its lines, its answers and the bytes left on disk. The larger
 * tests are tables whose rows share one path but get a new IniFile each. Loading splits the bytes
 * into lines, WriteString edits those lines in memory, Save writes them out, and WriteInt edits
 * and saves in one call. Lookups read the file again first, so an edit must be saved before a
 * lookup can see it. The lead-byte test given to the constructor decides whether a byte such as
 * ']' is a delimiter or half of a character.
 */
#include "common/ini/ini_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "common/text/mbcs.h"
#include "tests/unit/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Lead-byte test for a code page without double-byte characters. Rows that run the same bytes with
// this and with IsGbkLeadByte show that the test alone changes where a line is cut.
bool SingleByte(unsigned char)
{
    return false;
}

// Replaces the whole file, so nothing of the previous row's text is left. Binary mode keeps "\n" a
// single byte on Windows too, which the rows about LF and CR LF depend on. ASSERT_TRUE needs a
// void function and leaves only this helper: the calling test goes on after a failure here.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Returns the bytes untranslated, so CR LF can be compared exactly. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The framework builds a new fixture object for each test, so tests do not see each other's files.
// Within one test the folder is shared, and some tests compare its full list of names: an extra
// file made there would break them.
class IniFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works in a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(folder_.ok()); }
    ScratchFolder folder_;
};

// ---------------------------------------------------------------------------
// Lines: how the bytes of a file become lines.

struct SplitCase {
    const char* name;
    std::string text;
    // Expected lines without their terminators; a CR that belongs to no CR LF stays in the text.
    std::vector<std::string> lines;
};

// Only LF ends a line, and one CR directly before it goes with it. "a\rb\r\r\nc\r" is cut at its
// single LF: the first line loses one of its two last CRs and becomes "a\rb\r", while "c\r" has no
// LF after it and keeps its CR.
TEST_F(IniFileTest, SplitsOnLfAndCrLfOnly)
{
    // The row with a NUL passes explicit lengths, because a plain literal would end at the NUL: 7
    // bytes go in, and "b\0c" is 3 of them.
    const SplitCase cases[] = {
        {"empty file has no lines", "", {}},
        {"last line without terminator counts", "a\nb", {"a", "b"}},
        {"final terminator adds no line", "a\r\nb\r\n", {"a", "b"}},
        {"mixed terminators", "a\r\nb\nc", {"a", "b", "c"}},
        {"blank lines are kept", "\n\r\n\n", {"", "", ""}},
        {"a lone CR is no terminator", "a\rb\r\r\nc\r", {"a\rb\r", "c\r"}},
        {"binary read keeps Ctrl-Z and NUL", std::string("a\x1a\r\nb\0c", 7), {"a\x1a", std::string("b\0c", 3)}},
        {"no length limit", std::string(100000, 'x') + "\ny", {std::string(100000, 'x'), "y"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.File("split.ini");
        WriteBytes(path, c.text);
        IniFile ini(path, IsGbkLeadByte);
        // Load succeeds for the empty file as well. Having no lines is not a failure; a file that
        // is absent is one.
        EXPECT_TRUE(ini.Load());
        EXPECT_TRUE(ini.opened());
        EXPECT_EQ(ini.lines(), c.lines);
    }
}

// ---------------------------------------------------------------------------
// Lookup.

struct LookupCase {
    const char* name;
    std::string text;
    // Given each byte that could start a character; if it says yes, the byte after it is text,
    // whatever its value.
    LeadByteTest isLeadByte;
    std::string section;
    std::string key;
    // "D" in each row, a value no row stores. A result of "D" therefore means that no entry was
    // found, while "" means an entry with an empty value.
    std::string defaultValue;
    std::string expected;
};

// A lookup takes the first section with the name, ends it at the next header, and takes the first
// line there whose text before the first '=' is the key once blanks are trimmed. It does not go on
// to a second section of the same name: "[a] x=1 [a] k=2" gives the default for k.
TEST_F(IniFileTest, LooksUpByTheDialectsRules)
{
    // Rows with the same text and different lead-byte tests belong together. In "[\x8D\x5D]" GBK
    // reads 0x8D 0x5D as one character, so the last ']' closes the name; byte by byte, 0x5D is
    // itself the first ']' and the name is just 0x8D. In "[ab\x81]" the GBK reading swallows the
    // only ']', which leaves the header with the empty name.
    const LookupCase cases[] = {
        {"blanks inside brackets", "[ version ]\nkey=1\n", IsGbkLeadByte, "version", "key", "D", "1"},
        {"blanks around key and value", "[s]\n \t key  =  the value \t\n", IsGbkLeadByte, "s", "key", "D",
         "the value"},
        {"CR LF file", "[s]\r\nkey=v\r\n", IsGbkLeadByte, "s", "key", "D", "v"},
        {"value holding '='", "[s]\nk=a=b\n", IsGbkLeadByte, "s", "k", "D", "a=b"},
        {"nothing after '=' is the empty value", "[s]\nk=\n", IsGbkLeadByte, "s", "k", "D", ""},
        {"only blanks after '='", "[s]\nk=  \t\n", IsGbkLeadByte, "s", "k", "D", ""},
        {"no end-of-line comments, quotes kept", "[s]\nk=\"a\" ;b\n", IsGbkLeadByte, "s", "k", "D", "\"a\" ;b"},
        {"comment line looking like an entry", "[s]\n;k=1\n", IsGbkLeadByte, "s", "k", "D", "D"},
        {"indented comment line", "[s]\n  ; k=1\n", IsGbkLeadByte, "s", "k", "D", "D"},
        {"comment before the entry", "[s]\n;k=1\nk=2\n", IsGbkLeadByte, "s", "k", "D", "2"},
        {"longer key with the same prefix first", "[s]\nfile10=ten\nfile1=one\n", IsGbkLeadByte, "s", "file1", "D",
         "one"},
        {"only the longer key", "[s]\nfile10=ten\n", IsGbkLeadByte, "s", "file1", "D", "D"},
        {"first of two entries wins", "[s]\nk=1\nk=2\n", IsGbkLeadByte, "s", "k", "D", "1"},
        {"key only in the next section", "[a]\nx=1\n[b]\nk=2\n", IsGbkLeadByte, "a", "k", "D", "D"},
        {"only the first of two sections", "[a]\nx=1\n[a]\nk=2\n", IsGbkLeadByte, "a", "k", "D", "D"},
        {"indented header ends the section", "[a]\n  [b]\nk=2\n", IsGbkLeadByte, "a", "k", "D", "D"},
        {"blank lines inside a section", "[s]\n\n \t \nk=1\n", IsGbkLeadByte, "s", "k", "D", "1"},
        {"entry before any header", "k=1\n[s]\n", IsGbkLeadByte, "s", "k", "D", "D"},
        {"missing section", "[a]\nk=1\n", IsGbkLeadByte, "s", "k", "D", "D"},
        {"section names are case-sensitive", "[S]\nk=1\n", IsGbkLeadByte, "s", "k", "D", "D"},
        {"keys are case-sensitive", "[s]\nK=1\n", IsGbkLeadByte, "s", "k", "D", "D"},
        {"header without ']' has the empty name", "[abc\nk=1\n", IsGbkLeadByte, "", "k", "D", "1"},
        {"header without ']' is not its text", "[abc\nk=1\n", IsGbkLeadByte, "abc", "k", "D", "D"},
        {"text after ']' is ignored", "[s] more]\nk=1\n", IsGbkLeadByte, "s", "k", "D", "1"},
        {"a line of only the key is no entry for lookup", "[s]\nk\nk=2\n", IsGbkLeadByte, "s", "k", "D", "2"},
        {"last line without terminator", "[s]\nk=v", IsGbkLeadByte, "s", "k", "D", "v"},

        // GBK: a delimiter byte that is the second byte of a double-byte character
        // is text. 0x95 0x5B and 0x8D 0x5D are GBK characters ending in '[' and ']'.
        {"GBK ']' trail inside a section name", "[\x8D\x5D]\nk=1\n", IsGbkLeadByte, "\x8D\x5D", "k", "D", "1"},
        {"single-byte: that ']' ends the name", "[\x8D\x5D]\nk=1\n", SingleByte, "\x8D", "k", "D", "1"},
        {"single-byte: the whole name is absent", "[\x8D\x5D]\nk=1\n", SingleByte, "\x8D\x5D", "k", "D", "D"},
        {"GBK '[' and ']' trails in a name", "[\x95\x5B\x8D\x5D]\nk=1\n", IsGbkLeadByte, "\x95\x5B\x8D\x5D", "k", "D",
         "1"},
        {"GBK ']' trail in key and value", "[s]\n\x8D\x5D=\x8D\x5D\n", IsGbkLeadByte, "s", "\x8D\x5D", "D", "\x8D\x5D"},
        {"GBK hidden ']' leaves a header without ']'", "[ab\x81]\nk=1\n", IsGbkLeadByte, "", "k", "D", "1"},
        {"single-byte: same header is named", "[ab\x81]\nk=1\n", SingleByte, "ab\x81", "k", "D", "1"},
        // '=' and ';' lie below GBK's trail range, so no GBK character ends in them;
        // the search follows the lead-byte test alone, as the system's own
        // multibyte functions do, and code pages such as Johab do use them as trails.
        {"byte after a lead byte is no '='", "[s]\nk\x81\x3Dx=v\n", IsGbkLeadByte, "s", "k\x81\x3Dx", "D", "v"},
        {"single-byte: that '=' splits", "[s]\nk\x81\x3Dx=v\n", SingleByte, "s", "k\x81", "D", "x=v"},
        {"GBK text value", "[s]\nk=\xB0\xB2\xD7\xB0\n", IsGbkLeadByte, "s", "k", "D", "\xB0\xB2\xD7\xB0"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.File("lookup.ini");
        WriteBytes(path, c.text);
        IniFile ini(path, c.isLeadByte);
        // No Load comes first: the lookup reads the file by itself.
        EXPECT_EQ(ini.GetFileString(c.section, c.key, c.defaultValue), c.expected);
        // opened() tells whether the file could be read, not whether the key was there, so it
        // holds for the rows that return the default too.
        EXPECT_TRUE(ini.opened());
    }
}

struct IntCase {
    const char* name;
    std::string text;
    // Returned only when there is no entry. Rows with an unreadable number use 5 here, so that
    // their result of 0 cannot be mistaken for the default.
    std::int32_t defaultValue;
    std::int32_t expected;
};

// Conversion takes an optional sign and then decimal digits up to the first other byte: "42abc"
// gives 42, "0x10" stops at the 'x' and gives 0, and "- 5" has no digit after its sign and gives
// 0. Out-of-range values stop at the nearest limit, so 2147483648, one above the largest, gives
// 2147483647 instead of wrapping round to a negative number.
TEST_F(IniFileTest, GetIntConvertsLikeAtoiWithoutOverflow)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // Its magnitude is one more than kMax, so reading the digits as a positive int32 and negating
    // afterwards would overflow on this valid value.
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const IntCase cases[] = {
        {"missing key gives the default", "[s]\n", 5, 5},
        {"negative default", "[s]\n", -3, -3},
        {"non-numeric value gives 0", "[s]\nk=abc\n", 5, 0},
        {"empty value gives 0", "[s]\nk=\n", 5, 0},
        {"digits up to the first other byte", "[s]\nk=42abc\n", 5, 42},
        {"sign", "[s]\nk=-12\n", 5, -12},
        {"plus sign", "[s]\nk=+7\n", 5, 7},
        {"sign without digits", "[s]\nk=- 5\n", 5, 0},
        {"hexadecimal is not read", "[s]\nk=0x10\n", 5, 0},
        {"leading zeros", "[s]\nk=0305\n", 5, 305},
        {"largest", "[s]\nk=2147483647\n", 5, kMax},
        {"smallest", "[s]\nk=-2147483648\n", 5, kMin},
        {"above the range saturates", "[s]\nk=2147483648\n", 5, kMax},
        {"below the range saturates", "[s]\nk=-99999999999999999999999\n", 5, kMin},
        {"extreme default survives the round trip", "[s]\n", kMin, kMin},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.File("int.ini");
        WriteBytes(path, c.text);
        IniFile ini(path, IsGbkLeadByte);
        EXPECT_EQ(ini.GetInt("s", "k", c.defaultValue), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Update.

struct WriteOp {
    std::string section;
    std::string key;
    // Not used when number is set; those rows leave it empty.
    std::string value;
    std::optional<std::int32_t> number;  // set: WriteInt instead of WriteString
};

struct UpdateCase {
    const char* name;
    std::string text;
    bool load;  // false: the writes go to an object that never loaded
    LeadByteTest isLeadByte;
    // Applied in order to the same object. There must be at least one, since the final lookup
    // reads the first.
    std::vector<WriteOp> ops;
    // The complete file after saving. Each line ends in CR LF here, even where the text had a bare
    // LF or no terminator at its end.
    std::string saved;
    std::string lookupAfter;  // GetFileString of the first op's section and key afterwards
};

// Update searches by other rules than lookup: it passes over a line with ';' anywhere in it, and
// it accepts a line that is only the key. So "k=old;c" is not replaced; "k=new" is added at the
// end of the section, and lookup, which stops at the first entry, still answers "old;c".
TEST_F(IniFileTest, UpdatesByTheDialectsRules)
{
    // The lead-byte test matters for ';' and '=' as well. In "k=\xB0\x3B" GBK hides the ';' and
    // the line is replaced, while byte by byte the ';' is seen and a second entry is added. With
    // the key "k\x81\x3D" and no double-byte characters, even the new line is cut at its first
    // '=', so its key reads as "k\x81" and the lookup gives "D".
    const UpdateCase cases[] = {
        {"replaced line loses its indentation", "[s]\n  k = old  \nx=1\n", true, IsGbkLeadByte,
         {{"s", "k", "new", {}}}, "[s]\r\nk=new\r\nx=1\r\n", "new"},
        {"line of only the key is replaced", "[s]\n  k  \nz=1\n", true, IsGbkLeadByte,
         {{"s", "k", "v", {}}}, "[s]\r\nk=v\r\nz=1\r\n", "v"},
        {"new key goes before the next header", "[s]\nx=1\n\n[t]\ny=2\n", true, IsGbkLeadByte,
         {{"s", "k", "v", {}}}, "[s]\r\nx=1\r\n\r\nk=v\r\n[t]\r\ny=2\r\n", "v"},
        {"header is the last line", "[a]\nx=1\n[s]", true, IsGbkLeadByte,
         {{"s", "k", "v", {}}}, "[a]\r\nx=1\r\n[s]\r\nk=v\r\n", "v"},
        {"missing section goes at the end, no blank line", "[a]\nx=1\n", true, IsGbkLeadByte,
         {{"s", "k", "v", {}}}, "[a]\r\nx=1\r\n[s]\r\nk=v\r\n", "v"},
        {"empty file", "", true, IsGbkLeadByte, {{"s", "k", "v", {}}}, "[s]\r\nk=v\r\n", "v"},
        {"entry holding ';' is passed over, old one still wins", "[s]\nk=old;c\n[t]\n", true, IsGbkLeadByte,
         {{"s", "k", "new", {}}}, "[s]\r\nk=old;c\r\nk=new\r\n[t]\r\n", "old;c"},
        {"entry holding ';' at the end of the file", "[s]\nk=old;c", true, IsGbkLeadByte,
         {{"s", "k", "new", {}}}, "[s]\r\nk=old;c\r\nk=new\r\n", "old;c"},
        {"comment line is passed over", "[s]\n;k=1\n", true, IsGbkLeadByte,
         {{"s", "k", "2", {}}}, "[s]\r\n;k=1\r\nk=2\r\n", "2"},
        // Update passes over a header holding ';', but lookup takes it as the next
        // header, so the new value is not found.
        {"header holding ';' does not end the section", "[s]\n[t;u]\nk=old\n", true, IsGbkLeadByte,
         {{"s", "k", "new", {}}}, "[s]\r\n[t;u]\r\nk=new\r\n", "D"},
        {"only the first of two sections", "[s]\na=1\n[s]\nk=old\n", true, IsGbkLeadByte,
         {{"s", "k", "v", {}}}, "[s]\r\na=1\r\nk=v\r\n[s]\r\nk=old\r\n", "v"},
        {"longer key with the same prefix stays", "[s]\nfile10=a\n", true, IsGbkLeadByte,
         {{"s", "file1", "b", {}}}, "[s]\r\nfile10=a\r\nfile1=b\r\n", "b"},
        {"value holding '=' is replaced whole", "[s]\nk=a=b\n", true, IsGbkLeadByte,
         {{"s", "k", "c", {}}}, "[s]\r\nk=c\r\n", "c"},
        {"two new keys keep their order", "[a]\n", true, IsGbkLeadByte,
         {{"s", "k1", "1", {}}, {"s", "k2", "2", {}}}, "[a]\r\n[s]\r\nk1=1\r\nk2=2\r\n", "1"},
        {"WriteInt on a loaded file", "[s]\nk=1\nz=2\n", true, IsGbkLeadByte,
         {{"s", "k", "", -42}}, "[s]\r\nk=-42\r\nz=2\r\n", "-42"},
        {"WriteInt without Load loses the old content", "[old]\nx=1\n", false, IsGbkLeadByte,
         {{"s", "k", "", 7}}, "[s]\r\nk=7\r\n", "7"},

        // GBK: a delimiter byte that is the second byte of a double-byte character.
        {"GBK ']' trail in the section name", "[\x8D\x5D]\nk=old\n", true, IsGbkLeadByte,
         {{"\x8D\x5D", "k", "v", {}}}, "[\x8D\x5D]\r\nk=v\r\n", "v"},
        {"single-byte: that section is not found", "[\x8D\x5D]\nk=old\n", true, SingleByte,
         {{"\x8D\x5D", "k", "v", {}}}, "[\x8D\x5D]\r\nk=old\r\n[\x8D\x5D]\r\nk=v\r\n", "D"},
        {"byte after a lead byte is no ';'", "[s]\nk=\xB0\x3B\n", true, IsGbkLeadByte,
         {{"s", "k", "v", {}}}, "[s]\r\nk=v\r\n", "v"},
        {"single-byte: that ';' passes the line over", "[s]\nk=\xB0\x3B\n", true, SingleByte,
         {{"s", "k", "v", {}}}, "[s]\r\nk=\xB0\x3B\r\nk=v\r\n", "\xB0\x3B"},
        {"byte after a lead byte is no '='", "[s]\nk\x81\x3D=old\n", true, IsGbkLeadByte,
         {{"s", "k\x81\x3D", "v", {}}}, "[s]\r\nk\x81\x3D=v\r\n", "v"},
        {"single-byte: that '=' ends the key", "[s]\nk\x81\x3D=old\n", true, SingleByte,
         {{"s", "k\x81\x3D", "v", {}}}, "[s]\r\nk\x81\x3D=old\r\nk\x81\x3D=v\r\n", "D"},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.File("update.ini");
        WriteBytes(path, c.text);
        IniFile ini(path, c.isLeadByte);
        // Writes do not load the file first. Without Load they start from no lines, and saving
        // then replaces whatever the file held.
        if (c.load) {
            // Ends the whole test, not just this row: edits on lines that failed to load would
            // only produce misleading differences.
            ASSERT_TRUE(ini.Load());
        }
        for (const WriteOp& op : c.ops) {
            if (op.number) {
                // WriteInt has saved by the time it returns, so its result covers the writing of
                // the file. WriteString changes only the lines in memory.
                EXPECT_TRUE(ini.WriteInt(op.section, op.key, *op.number));
            } else {
                ini.WriteString(op.section, op.key, op.value);
            }
        }
        // For rows that used WriteInt this is a second save of the same lines, which must leave
        // the same bytes.
        EXPECT_TRUE(ini.Save());
        EXPECT_EQ(ReadBytes(path), c.saved);
        // This lookup reads the saved file back, so it checks what another reader would find and
        // not what the object still held. It has to come after Save, or the edits would be
        // dropped.
        EXPECT_EQ(ini.GetFileString(c.ops.front().section, c.ops.front().key, "D"), c.lookupAfter);
    }
}

// ---------------------------------------------------------------------------
// Reloading and saving.

TEST_F(IniFileTest, SaveRoundTripsEveryLine)
{
    const std::string path = folder_.File("round.ini");
    // Starts without a file and without Load, so its lines come from the writes below alone.
    IniFile writer(path, IsGbkLeadByte);
    // A value may hold delimiters: the line is cut at its first '=', and the brackets do not make
    // it a header because it does not begin with one.
    writer.WriteString("\xB0\xB2\xD7\xB0", "key", "\xC4\xE3\xBA\xC3 =;[]");
    writer.WriteString("s", "empty", "");
    // A lookup would trim this value to nothing, but the line itself must keep the tab through
    // saving and loading.
    writer.WriteString("s", "tab", "\t");
    // A line that ends in CR keeps it: only the CR of the saved CR LF is dropped.
    writer.WriteString("s", "cr", "v\r");
    ASSERT_TRUE(writer.Save());
    EXPECT_TRUE(writer.opened());

    std::string expected;
    for (const std::string& line : writer.lines()) {
        // Built from lines() so that a stray byte before, between or after the lines would show as
        // a difference.
        expected += line + "\r\n";
    }
    EXPECT_EQ(ReadBytes(path), expected);
    IniFile reader(path, IsGbkLeadByte);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.lines(), writer.lines());
    // Two headers and four entries. Comparing reader with writer alone would also pass if both had
    // lost the same line.
    EXPECT_EQ(reader.lines().size(), 6u);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"round.ini"}) << "no temporary left behind";
}

TEST_F(IniFileTest, ReplacementKeepsTheFilesPermissions)
{
    // A new file gets what any program's new file gets here, not a private mode
    // of the temporary it was written through.
    const std::string probe = folder_.File("probe.ini");
    // Default permissions depend on the process's settings, so a file created in the plain way
    // serves as the measure rather than a fixed mode.
    WriteBytes(probe, "");
    IniFile created(folder_.File("created.ini"), IsGbkLeadByte);
    ASSERT_TRUE(created.WriteInt("s", "k", 1));
    EXPECT_EQ(fs::status(created.path()).permissions(), fs::status(probe).permissions());

    // A replaced file keeps its own permissions.
    const std::string path = folder_.File("shared.ini");
    WriteBytes(path, "[s]\nk=1\n");
    // Replaces the whole mode with read and write for the owner and read for the group, which is
    // unlikely to match the default for new files.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Read back instead of reusing the constants, because a system such as Windows does not store
    // these bits one by one.
    const fs::perms before = fs::status(path).permissions();
    IniFile ini(path, IsGbkLeadByte);
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.WriteInt("s", "k", 2));
    EXPECT_EQ(fs::status(path).permissions(), before);
}

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    IniFile ini(folder_.File("absent.ini"), IsGbkLeadByte);
    EXPECT_FALSE(ini.Load());
    EXPECT_FALSE(ini.opened());
    EXPECT_EQ(ini.GetFileString("s", "k", "0"), "0");
    EXPECT_EQ(ini.GetInt("s", "k", 5), 5);
    // Checked again because both lookups above tried to read the file, and each attempt could have
    // changed the state.
    EXPECT_FALSE(ini.opened());
    EXPECT_TRUE(ini.lines().empty());
}

TEST_F(IniFileTest, SaveIntoMissingFolderFailsAndKeepsTheLines)
{
    // File() only forms a path here; the folder is not created, as the last check confirms.
    const std::string path = folder_.File("missing") + "/" + "x.ini";
    IniFile ini(path, IsGbkLeadByte);
    // The edit comes before the save, so a false result means that the file was not written, not
    // that the lines are unchanged.
    EXPECT_FALSE(ini.WriteInt("s", "k", 1));
    EXPECT_FALSE(ini.opened());
    EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[s]", "k=1"}));
    // Saving does not create missing parent folders.
    EXPECT_FALSE(fs::exists(folder_.File("missing")));
}

TEST_F(IniFileTest, FailedReplaceLeavesNoTemporary)
{
    // A folder in the file's place cannot be replaced by a file, on any system.
    const std::string path = folder_.File("taken.ini");
    fs::create_directory(path);
    // Something inside the folder lets the last check prove that the failed save neither removed
    // nor emptied it.
    WriteBytes(path + "/inside.txt", "keep");
    IniFile ini(path, IsGbkLeadByte);
    ini.WriteString("s", "k", "v");
    EXPECT_FALSE(ini.Save());
    EXPECT_FALSE(ini.opened());
    EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[s]", "k=v"}));
    // Lists the top level only, so inside.txt does not appear and a leftover temporary beside the
    // folder would.
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"taken.ini"});
    EXPECT_EQ(ReadBytes(path + "/inside.txt"), "keep");
}

TEST_F(IniFileTest, ReadOnlyTargetIsNotReplaced)
{
    const std::string path = folder_.File("readonly.ini");
    WriteBytes(path, "[s]\nk=old\n");
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#ifdef _WIN32
    // The Windows layer honours the attribute itself, even where Wine lets root
    // write the file.
    const bool writable = false;
#else
    // Where the system lets this process write a read-only file anyway (root),
    // there is no read-only target to test.
    const bool writable = std::ofstream(path, std::ios::binary | std::ios::app).is_open();
#endif
    // The checks sit in a branch, rather than behind an early skip, so that the permission is
    // restored below on both paths.
    if (!writable) {
        IniFile ini(path, IsGbkLeadByte);
        ASSERT_TRUE(ini.Load());
        // On POSIX systems, renaming over a file needs write permission on the folder, not on the
        // file. A save that goes through a temporary would therefore succeed here unless it tests
        // the target itself.
        EXPECT_FALSE(ini.WriteInt("s", "k", 2));
        // Load had set this to true; a failed save clears it.
        EXPECT_FALSE(ini.opened());
        EXPECT_EQ(ReadBytes(path), "[s]\nk=old\n");
        EXPECT_EQ(folder_.Names(), std::vector<std::string>{"readonly.ini"});
    }
    // remove_all cannot delete a read-only file on Windows.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    // Skipping returns from the test at once, so it must come after the permission is restored.
    if (writable) {
        GTEST_SKIP() << "read-only files are writable for this user";
    }
}

// The steps build on one object and one file, so their order matters: each starts from the lines
// the step before it left.
TEST_F(IniFileTest, EveryLookupSeesTheFileAsItIsNow)
{
    const std::string path = folder_.File("live.ini");
    WriteBytes(path, "[s]\nk=aaa\n");
    IniFile ini(path, IsGbkLeadByte);
    ASSERT_EQ(ini.GetFileString("s", "k", "D"), "aaa");

    // Same size, other bytes: a reload that looked at sizes only would miss it.
    WriteBytes(path, "[s]\nk=bbb\n");
    EXPECT_EQ(ini.GetFileString("s", "k", "D"), "bbb");

    // A change that was not saved is discarded by the next lookup, although the
    // file's bytes did not change.
    ini.WriteString("s", "k", "unsaved");
    // The lookup goes back to the bytes on disk, so the edit above is lost without any error.
    // Callers have to save before they look anything up.
    EXPECT_EQ(ini.GetFileString("s", "k", "D"), "bbb");
    EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[s]", "k=bbb"}));

    // A saved value holding an LF comes back as two lines, as any reader sees it.
    ini.WriteString("s", "k", "one\ntwo=2");
    // Until the next read the object holds "k=one\ntwo=2" as a single line. The saved bytes
    // contain a bare LF inside it, and reading them back splits there.
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ini.GetFileString("s", "two", "D"), "2");
    EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[s]", "k=one", "two=2"}));

    // A file that went away: defaults, and the lines stay as they were.
    fs::remove(path);
    // The lines still hold "k=one", yet the answer is the default: a lookup that cannot read the
    // file does not fall back on what is in memory.
    EXPECT_EQ(ini.GetFileString("s", "k", "D"), "D");
    EXPECT_FALSE(ini.opened());
    EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[s]", "k=one", "two=2"}));
}

TEST_F(IniFileTest, ManyLookupsInALargeDescriptorFindEveryEntry)
{
    // A resource list of 5,000 entries (about 300 KB): each lookup reloads the file, and the
    // reload must keep its lines right while it skips re-splitting unchanged bytes. How long
    // this takes is measured by the benchmark in bench/, not here.
    constexpr int kEntries = 5000;
    std::string text = "[version]\r\nnew_tvo_version=0\r\n[resource]\r\nresource_num=5000\r\n";
    // Numbers start at 1, and "resource1" is also the beginning of "resource10" and
    // "resource1000", so a search that compared only the prefix could stop at a wrong line.
    for (int i = 1; i <= kEntries; ++i) {
        const std::string n = std::to_string(i);
        text += "resource" + n + "=resource\\program\\lib\\module" + n + ".jar\r\n";
        text += "path" + n + "=\\program\\lib\r\n";
    }
    const std::string path = folder_.File("large.ini");
    WriteBytes(path, text);
    IniFile ini(path, IsGbkLeadByte);

    // Counting gives one failure with a total instead of up to 10,000 separate messages.
    std::int64_t found = 0;
    for (int i = 1; i <= kEntries; ++i) {
        const std::string n = std::to_string(i);
        // "0" is the default and no entry of this section has that value, so each entry found adds
        // exactly 1.
        found += ini.GetFileString("resource", "resource" + n, "0") != "0";
        found += ini.GetFileString("resource", "path" + n, "0") != "0";
    }
    EXPECT_EQ(found, 2 * kEntries);
    // The loop only shows that something was found. This checks the exact value of the last line,
    // the one that needs every line before it to be split correctly.
    EXPECT_EQ(ini.GetFileString("resource", "path" + std::to_string(kEntries), "0"), "\\program\\lib");
}

}  // namespace
