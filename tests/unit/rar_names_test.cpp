// The rules an entry name must keep before the extractor writes it: one table, the GBK cases
// among them (a second byte 0x5C is part of its character, never a separator).
#include <gtest/gtest.h>

#include "tools/rarformat/rar_names.h"

namespace {

using rar::CheckEntryName;
using rar::NameProblem;

// A name may break several rules, and the row then fixes which one is reported. A UNC path also
// has an empty component but counts as absolute, "C:\x.txt" is a drive letter before its colon is
// an invalid character, and ".." is a parent component although it ends in a dot, while "..." is
// only a bad ending. Device names are matched in every component, without regard to case,
// extension or blanks before the extension, and the ports end at 9, so COM10 passes.
TEST(RarNames, Table)
{
    // The bytes 87 5C are one character. Followed by con they form a single component, not a
    // folder and the device CON. Some literals are split in two because a hex escape takes in
    // every hex digit after it: the c of con would otherwise join 5C.
    struct Case {
        const char* what;
        // A std::string and not a C string, because the row with the NUL byte needs its length of
        // 3.
        std::string name;
        NameProblem expected;
    } cases[] = {
        {"plain file", "patch.ini", NameProblem::kNone},
        {"nested with both separators", "resource\\HelpFiles/a.chm", NameProblem::kNone},
        {"blank and Chinese (GBK)", "resource\\\xD7\xCA\xD4\xB4 \xCE\xC4\xBC\xFE.txt", NameProblem::kNone},
        {"GBK character ending in 0x5C at the end", "a\\\x87\x5C", NameProblem::kNone},
        {"GBK character ending in 0x5C before a device-like tail", "\x87\x5C" "con", NameProblem::kNone},
        {"GBK 0x5C trail followed by dots", "\x87\x5C..\\x", NameProblem::kDotOrBlankEnd},
        {"dots inside a name", "a..b\\c.d", NameProblem::kNone},
        {"leading dot", ".hidden", NameProblem::kNone},
        {"empty", "", NameProblem::kEmpty},
        {"leading backslash", "\\Windows\\x.dll", NameProblem::kAbsolute},
        {"leading slash", "/etc/passwd", NameProblem::kAbsolute},
        {"UNC", "\\\\server\\share\\x", NameProblem::kAbsolute},
        {"drive with separator", "C:\\x.txt", NameProblem::kDriveLetter},
        {"drive-relative", "C:x.txt", NameProblem::kDriveLetter},
        {"bare drive", "d:", NameProblem::kDriveLetter},
        {"parent at the start", "..\\x", NameProblem::kParentComponent},
        {"parent in the middle", "a\\..\\..\\x", NameProblem::kParentComponent},
        {"parent with slash", "a/../x", NameProblem::kParentComponent},
        {"parent alone", "..", NameProblem::kParentComponent},
        {"double separator", "a\\\\b", NameProblem::kEmptyComponent},
        {"trailing separator", "a\\", NameProblem::kEmptyComponent},
        {"dot component", "a\\.\\b", NameProblem::kDotOrBlankEnd},
        {"three dots", "...\\x", NameProblem::kDotOrBlankEnd},
        {"dots and blanks", ". .\\x", NameProblem::kDotOrBlankEnd},
        {"trailing blank", "a \\b", NameProblem::kDotOrBlankEnd},
        {"trailing dot", "readme.", NameProblem::kDotOrBlankEnd},
        {"device", "CON", NameProblem::kDeviceName},
        {"device lower case with extension", "nul.txt", NameProblem::kDeviceName},
        {"device in a folder", "a\\Aux.log", NameProblem::kDeviceName},
        {"device with blanks before the extension", "prn .txt", NameProblem::kDeviceName},
        {"serial port", "com1", NameProblem::kDeviceName},
        {"printer port", "LPT9.dat", NameProblem::kDeviceName},
        {"console input", "conin$", NameProblem::kDeviceName},
        {"device name as a folder", "con\\x.txt", NameProblem::kDeviceName},
        {"COM0 is no device", "com0", NameProblem::kNone},
        {"COM10 is no device", "COM10.txt", NameProblem::kNone},
        {"longer name starting like a device", "console.txt", NameProblem::kNone},
        {"colon (stream)", "a.txt:stream", NameProblem::kInvalidCharacter},
        {"wildcard", "a*.txt", NameProblem::kInvalidCharacter},
        {"question mark", "a?", NameProblem::kInvalidCharacter},
        {"angle bracket", "a<b", NameProblem::kInvalidCharacter},
        {"pipe", "a|b", NameProblem::kInvalidCharacter},
        {"quote", "a\"b", NameProblem::kInvalidCharacter},
        {"control character", "a\tb", NameProblem::kInvalidCharacter},
        {"NUL byte", std::string("a\0b", 3), NameProblem::kInvalidCharacter},
        {"lone lead byte at the end", "abc\xB1", NameProblem::kBadGbk},
        {"lead byte before a separator-free low byte", "\xB1\x20", NameProblem::kBadGbk},
        {"lead byte before 0x7F", "\xB1\x7F", NameProblem::kBadGbk},
        {"0x80 is no GBK", "a\x80", NameProblem::kBadGbk},
        {"0xFF is no GBK", "\xFF" "a", NameProblem::kBadGbk},
    };
    for (const Case& c : cases) {
        // The label names the failing row, since a name itself may hold a NUL or half a character.
        EXPECT_EQ(CheckEntryName(c.name), c.expected) << c.what;
    }
}

// The conversion moves by whole characters and keeps the length. In the last row 87 5C is copied
// as one character and only the slash behind it changes, which gives 87 5C 5C: the first 5C is a
// second byte, the second a separator. Backslashes that already separate stay as they are.
TEST(RarNames, SlashesBecomeBackslashesOutsideCharacters)
{
    struct Case {
        const char* what;
        std::string name;
        std::string expected;
    } cases[] = {
        {"slashes", "a/b/c", "a\\b\\c"},
        {"mixed", "a\\b/c", "a\\b\\c"},
        {"GBK second byte 0x2F is not there (0x40 and up), 0x5C stays", "\x87\x5C/x", "\x87\x5C\\x"},
    };
    for (const Case& c : cases) EXPECT_EQ(rar::WithBackslashes(c.name), c.expected) << c.what;
}

} // namespace
