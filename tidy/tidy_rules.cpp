#include "tidy/tidy_rules.h"

namespace {

// Plain loops rather than the C library: the library is linked without it.
size_t TextLength(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// How many bytes the character at `text[i]` takes: two for a lead byte with a byte after it.
size_t CharacterLength(const char* text, size_t i, size_t length, LeadByteTest isLeadByte)
{
    return isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length ? 2 : 1;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the part text[begin, end) may stand in a working folder's path. Windows drops the dots
// and blanks that end a name, so a part of dots and blanks alone means "." or ".."; a slash is a
// second separator and a colon names a stream or a drive: none of them belongs to the path the
// launcher makes.
bool IsPlainPart(const char* text, size_t begin, size_t end, size_t length, LeadByteTest isLeadByte)
{
    if (begin == end) return false;
    bool onlyDotsAndBlanks = true;
    for (size_t i = begin; i < end; i += CharacterLength(text, i, length, isLeadByte)) {
        const bool single = CharacterLength(text, i, length, isLeadByte) == 1;
        if (single && (text[i] == '/' || text[i] == ':')) return false;
        if (!single || (text[i] != '.' && text[i] != ' ')) onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks;
}

// Whether text[begin, end) is "TavoPatch" in any letter case and one or more digits.
bool IsWorkingFolderName(const char* text, size_t begin, size_t end)
{
    static constexpr char kStem[] = "tavopatch";
    constexpr size_t stemLength = sizeof kStem - 1;
    if (end - begin <= stemLength) return false;
    for (size_t i = 0; i < stemLength; ++i) {
        if (AsciiLower(text[begin + i]) != kStem[i]) return false;
    }
    for (size_t i = begin + stemLength; i < end; ++i) {
        if (!IsDigit(text[i])) return false;
    }
    return true;
}

// Position after the root of an absolute path ("X:\" or "\\server\share\"); 0 when `text` is
// no absolute path or a device path.
size_t RootLength(const char* text, size_t length, LeadByteTest isLeadByte)
{
    if (length >= 3 && IsAsciiLetter(text[0]) && text[1] == ':' && text[2] == '\\') return 3;
    if (length < 2 || text[0] != '\\' || text[1] != '\\') return 0;
    // Two names, each ended by a backslash: the server and the share.
    size_t i = 2;
    for (int name = 0; name < 2; ++name) {
        const size_t begin = i;
        while (i < length && text[i] != '\\') i += CharacterLength(text, i, length, isLeadByte);
        if (i >= length || !IsPlainPart(text, begin, i, length, isLeadByte)) return 0;
        // "\\?\" and "\\.\" are device paths, never a folder the launcher made.
        if (name == 0 && i - begin == 1 && (text[begin] == '?' || text[begin] == '.')) return 0;
        ++i;
    }
    return i;
}

void CopyPart(const char* text, size_t begin, size_t end, char* to)
{
    size_t n = 0;
    for (size_t i = begin; i < end; ++i) to[n++] = text[i];
    to[n] = '\0';
}

}  // namespace

void FolderOfCommand(const char* command, LeadByteTest isLeadByte, char* folder)
{
    // The copy takes whole characters only, so a cut never leaves half a character at its end.
    size_t length = 0;
    while (command[length] != '\0') {
        const size_t size = command[length + 1] != '\0' && isLeadByte(static_cast<unsigned char>(command[length])) ? 2 : 1;
        if (length + size >= kTidyTextSize) break;
        for (size_t k = 0; k < size; ++k) folder[length + k] = command[length + k];
        length += size;
    }
    folder[length] = '\0';

    size_t begin = 0;
    while (begin < length && (folder[begin] == ' ' || folder[begin] == '\t')) ++begin;
    size_t end = length;
    if (begin < length && folder[begin] == '"') {
        // A quoted program path may hold blanks; its folder is what the quotes enclose.
        ++begin;
        end = begin;
        while (end < length && folder[end] != '"') end += CharacterLength(folder, end, length, isLeadByte);
    }
    size_t lastBackslash = end;
    for (size_t i = begin; i < end; i += CharacterLength(folder, i, length, isLeadByte)) {
        if (folder[i] == '\\') lastBackslash = i;
    }
    if (lastBackslash != end) end = lastBackslash + 1;

    // Moved to the front; the text only ever moves towards it.
    size_t n = 0;
    for (size_t i = begin; i < end; ++i) folder[n++] = folder[i];
    folder[n] = '\0';
}

bool ReadWorkingFolder(const char* folder, LeadByteTest isLeadByte, WorkingFolder& working)
{
    const size_t length = TextLength(folder);
    if (length >= kTidyTextSize) return false;
    const size_t root = RootLength(folder, length, isLeadByte);
    if (root == 0) return false;

    // Every part up to the last backslash must be plain; the last part is the one that ends there.
    size_t partBegin = root;
    size_t lastPartBegin = root;
    size_t i = root;
    bool endsInBackslash = false;
    while (i < length) {
        if (folder[i] == '\\') {
            if (!IsPlainPart(folder, partBegin, i, length, isLeadByte)) return false;
            lastPartBegin = partBegin;
            partBegin = i + 1;
            endsInBackslash = i + 1 == length;
            ++i;
        } else {
            i += CharacterLength(folder, i, length, isLeadByte);
        }
    }
    if (!endsInBackslash || !IsWorkingFolderName(folder, lastPartBegin, length - 1)) return false;

    CopyPart(folder, 0, length - 1, working.path);
    CopyPart(folder, 0, lastPartBegin, working.parent);
    return true;
}
