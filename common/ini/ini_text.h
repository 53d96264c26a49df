#pragma once

// IniText: the INI dialect of every configuration file of Patch and Unfurl (patch.ini, the
// language files, unpatch.ini, DialogText.ini), on lines held in memory. IniFile reads and writes
// files through it, so the splitting, lookup and update below are the whole dialect:
//
// - A text is an ordered list of lines; LF and CR LF end a line.
// - A line whose first non-blank byte is '[' is a section header. Its name is the
//   text up to the first ']', trimmed; a header without ']' has the empty name.
// - Other lines are entries "key = value" (split at the first '='; key and value
//   trimmed), comments (first non-blank byte ';') or lines that carry nothing.
// - Blanks are space, tab, CR, LF, VT and FF. Names and keys compare byte for byte.
// - Text is in the system's ANSI code page (GBK on the target systems): a '[', ']',
//   '=' or ';' byte that is the second byte of a double-byte character is no
//   delimiter.
//
// Portable and free of any file access. Not thread-safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text/mbcs.h"

class IniText {
public:
    // An empty text with the lead-byte test of its code page. A null `isLeadByte` means a
    // single-byte code page.
    explicit IniText(LeadByteTest isLeadByte);

    // Makes the lines the split of `bytes` (terminators dropped, a last unterminated line
    // included). The bytes are taken over: `bytes` gets the previous ones back, so a caller
    // that reads into the same buffer again reuses its capacity. When the bytes are those the
    // lines were last split from or saved as, and nothing was written since, the lines stay as
    // they are without a new split.
    void Assign(std::string& bytes);

    // The bytes of the lines as a file holds them: every line followed by CR LF, the last one too.
    std::string Bytes() const;

    // Tells the text that `bytes` (its own Bytes()) now stand in the file, so that reading them
    // back needs no new split when they give the same lines.
    void MarkSaved(std::string bytes);

    // The value of the first entry `key` in the first section named `section`; `defaultValue`
    // when the section is absent or the key is absent from it.
    std::string GetString(std::string_view section, std::string_view key, const std::string& defaultValue) const;

    // GetString with `defaultValue` as decimal text, converted like atoi: leading blanks, an
    // optional sign, then decimal digits up to the first other byte. A value without digits
    // answers 0 (not the default); a value beyond the int32 range answers the nearest end.
    std::int32_t GetInt(std::string_view section, std::string_view key, std::int32_t defaultValue) const;

    // The same conversion into 64 bits, for counts that a damaged file may make huge.
    std::int64_t GetInt64(std::string_view section, std::string_view key, std::int64_t defaultValue) const;

    // The highest N for which the first section named `section` holds an entry whose key is
    // `prefix` followed by N in decimal without leading zeros ("file12"); 0 when there is none.
    // What a count of a numbered list can reach at the most. N runs from 1 to the number of lines
    // (INT32_MAX at the most): a list written out in full cannot reach a number above the lines
    // that hold it, and a reader of the list would look up every number up to such a key.
    std::int32_t HighestNumberedKey(std::string_view section, std::string_view prefix) const;

    // Sets `key` to `value`: replaces the key's entry in the first section named `section`, or
    // adds "key=value" at the end of that section, or adds the section and the entry at the end
    // of the lines. A line holding ';' anywhere is passed over, so such an entry is never
    // replaced.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    // Whether the lines are still exactly the split of the bytes last assigned or saved: no write
    // has changed them since.
    bool MatchesBytes() const { return linesMatchBytes_; }

    // The lines, without terminators, and how many there are.
    const std::vector<std::string>& lines() const { return lines_; }
    std::size_t LineCount() const { return lines_.size(); }

private:
    // Index of the first header line named `section`, or npos.
    std::size_t FindSection(std::string_view section) const;

    // Name of the header line `trimmed` (left-trimmed, beginning with '[').
    std::string_view HeaderName(std::string_view trimmed) const;

    // The key of the entry line `line` (left-trimmed) as lookup sees it, and whether it has one.
    bool EntryKey(std::string_view line, std::string_view& key) const;

    // Replaces the lines with the lines of bytes_.
    void SplitBytesIntoLines();

    // The lines of one section that lookups find: the first line of each key, by key.
    struct SectionIndex {
        bool present = false;  // the text has a section of that name
        std::unordered_map<std::string, std::size_t> firstLine;
    };
    // The index of the first section named `section`, made on its first lookup since the lines
    // last changed.
    const SectionIndex& IndexOf(std::string_view section) const;

    LeadByteTest isLeadByte_;
    std::vector<std::string> lines_;

    // The bytes as last assigned or saved. While linesMatchBytes_ holds, lines_ is exactly their
    // split, so assigning the same bytes again keeps lines_ as it is: IniFile reloads on every
    // lookup, and this keeps a lookup from re-splitting the file.
    std::string bytes_;
    bool linesMatchBytes_ = false;
    // Cleared whenever the lines change.
    mutable std::unordered_map<std::string, SectionIndex> index_;
};
