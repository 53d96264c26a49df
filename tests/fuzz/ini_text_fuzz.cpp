// Fuzz target for IniText in memory: any bytes as a text, looked up, updated, turned into the
// bytes a file would hold and read back. No file is touched, so it runs many times faster than
// ini_file_fuzz, which covers the same dialect through the file layer. Besides the sanitizers it
// checks what must hold for every text:
// - the numbers read agree with the C library's strtoll on the same value text;
// - the highest numbered key of a list is one a lookup finds;
// - a value just written to a plain section and key is what a lookup then answers;
// - the bytes of the lines read back as the same lines (unless a line holds an LF) and answer
//   every lookup alike, and saved bytes read back as their split whatever the lines held;
// - a text given other bytes answers from them alone, whatever it looked up before.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/ini_text.h"
#include "common/text/ascii.h"
#include "common/text/mbcs.h"
#include "tests/fuzz/fuzz_names.h"

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "ini_text_fuzz: %s\n", what);
    std::abort();
}

// `names` without repetitions, in the order they were taken, so that no pair is looked up twice.
std::vector<std::string> Distinct(const std::vector<std::string>& names)
{
    std::vector<std::string> distinct;
    for (const std::string& name : names) {
        if (std::find(distinct.begin(), distinct.end(), name) == distinct.end()) {
            distinct.push_back(name);
        }
    }
    return distinct;
}

// A name the dialect reads back as written: no blank at its ends to be trimmed, and no byte that
// ends a name or a key, begins a comment or a header, or begins a double-byte character.
bool IsPlainName(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    for (char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '=' || c == ';' || c == '[' || c == ']') {
            return false;
        }
    }
    return true;
}

// The value of `key` in `section`, and whether there is an entry: no single default can tell,
// since a value may be any text.
bool Lookup(const IniText& text, const std::string& section, const std::string& key, std::string& value)
{
    value = text.GetString(section, key, "\x01");
    if (value != "\x01") {
        return true;
    }
    return text.GetString(section, key, "\x02") != "\x02";
}

bool HasEntry(const IniText& text, const std::string& section, const std::string& key)
{
    std::string value;
    return Lookup(text, section, key, value);
}

// The numbers every lookup of a pair reads, against the C library's reading of the value.
void CheckNumbers(const IniText& text, const std::string& section, const std::string& key)
{
    constexpr std::int64_t kDefault = -7;
    const std::int64_t number = text.GetInt64(section, key, kDefault);
    const std::int32_t number32 = text.GetInt(section, key, static_cast<std::int32_t>(kDefault));
    std::int64_t expected = kDefault;
    std::string value;
    if (Lookup(text, section, key, value)) {
        // strtoll reads the same way (blanks, sign, decimal digits) and saturates the same way;
        // it stops at a NUL byte, where the dialect's reading stops too.
        expected = std::strtoll(value.c_str(), nullptr, 10);
    }
    if (number != expected) {
        Fail("GetInt64 reads other than strtoll");
    }
    constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
    const std::int64_t clamped = expected < kMin32 ? kMin32 : expected > kMax32 ? kMax32 : expected;
    if (number32 != clamped) {
        Fail("GetInt does not saturate GetInt64's number");
    }
}

void CheckHighestNumberedKey(const IniText& text, const std::string& section, const std::string& prefix)
{
    const std::int32_t highest = text.HighestNumberedKey(section, prefix);
    if (highest < 0) {
        Fail("HighestNumberedKey below 0");
    }
    if (highest > 0 && !HasEntry(text, section, prefix + std::to_string(highest))) {
        Fail("the highest numbered key is no entry a lookup finds");
    }
}

bool HoldsByte(const std::vector<std::string>& lines, char byte)
{
    for (const std::string& line : lines) {
        if (line.find(byte) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The answers of `text` to every pair of `names`, in order.
std::vector<std::string> AnswersOf(const IniText& text, const FuzzNames& names)
{
    std::vector<std::string> answers;
    for (const std::string& section : names.sections) {
        for (const std::string& key : names.keys) {
            answers.push_back(text.GetString(section, key, "\x01"));
        }
    }
    return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string bytes = input;
    IniText text(IsGbkLeadByte);
    text.Assign(bytes);
    const std::vector<std::string> firstLines = text.lines();

    // The writes take the names as found; the lookups take each once.
    const FuzzNames names = FuzzNamesFrom(text.lines());
    const FuzzNames lookups{Distinct(names.sections), Distinct(names.keys), Distinct(names.prefixes)};
    for (const std::string& section : lookups.sections) {
        for (const std::string& key : lookups.keys) {
            CheckNumbers(text, section, key);
        }
        for (const std::string& prefix : lookups.prefixes) {
            CheckHighestNumberedKey(text, section, prefix);
        }
    }
    const std::vector<std::string> firstAnswers = AnswersOf(text, lookups);

    // A value taken from the data may hold any byte, LF and ';' included. Where no line holds
    // ';' (which the update passes over) and the names are plain, the lookup must find it.
    const std::string value = input.substr(0, 16);
    const bool findable = !HoldsByte(text.lines(), ';') && IsPlainName(names.sections.back()) &&
                          IsPlainName(names.keys.back());
    text.WriteString(names.sections.back(), names.keys.back(), value);
    if (findable && text.GetString(names.sections.back(), names.keys.back(), "\x01") != Trim(value)) {
        Fail("a value just written is not what a lookup answers");
    }
    text.WriteString(names.sections.front(), names.keys.back(), "");
    text.WriteString(names.sections.back(), names.keys.front(), std::to_string(size));

    // The bytes a save writes, read by a fresh text. Both are looked up before the next Assign,
    // so that whatever a text keeps from a lookup must give way to the lines that follow.
    const std::string saved = text.Bytes();
    std::string readBack = saved;
    IniText reader(IsGbkLeadByte);
    reader.Assign(readBack);
    const bool splitsBack = !HoldsByte(text.lines(), '\n');
    if (splitsBack && reader.lines() != text.lines()) {
        Fail("the bytes of the lines read back as other lines");
    }
    if (splitsBack && AnswersOf(text, lookups) != AnswersOf(reader, lookups)) {
        Fail("a text and its bytes read back disagree");
    }

    // Told that the bytes are in the file, the text reads them back as a fresh one does, even
    // when a written LF makes them split into other lines than it holds.
    text.MarkSaved(saved);
    readBack = saved;
    text.Assign(readBack);
    if (text.lines() != reader.lines()) {
        Fail("saved bytes read back as other lines than their split");
    }
    if (AnswersOf(text, lookups) != AnswersOf(reader, lookups)) {
        Fail("a text and a fresh one of the same bytes disagree");
    }

    // Given the first bytes again, the reader answers as the first text did.
    bytes = input;
    reader.Assign(bytes);
    if (reader.lines() != firstLines || AnswersOf(reader, lookups) != firstAnswers) {
        Fail("a text given other bytes answers from the lines it had");
    }
    return 0;
}
