#pragma once

// IniFile: the reader and writer of every configuration file of Patch and Unfurl
// (patch.ini, the language files, unpatch.ini, DialogText.ini) in the INI dialect of
// IniText, which holds the lines. The operating system's profile functions are not used.
//
// Every lookup sees what the file holds at that moment; writes change the lines in memory
// until Save. A lookup asks the file's size and last write time first and reads the file again
// only when they changed, or when the file was written so shortly before the last reading that a
// second write could hide behind the same stamp. Not thread-safe: each thread makes its own object.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/ini_file_io.h"
#include "common/ini/ini_text.h"
#include "common/text/mbcs.h"


class IniFile {
public:
    // Stores `path` and the lead-byte test of the file's code page; touches no file.
    // A null `isLeadByte` means a single-byte code page.
    IniFile(std::string path, LeadByteTest isLeadByte);
    virtual ~IniFile();

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Brings the lines up to the file: reads it again unless its stamp shows that the lines are
    // what it holds (and no write changed them). Answers false and sets opened() to false when it cannot
    // be opened or read; the lines are then left as they were. Otherwise the lines
    // become the file's lines (terminators dropped, a last unterminated line
    // included), opened() becomes true and the answer is true.
    bool Load();

    // Writes every line followed by CR LF (the last one too) through a temporary
    // file that is renamed over the old one, so a crash or a full disk never
    // truncates the old file. Answers false, sets opened() to false and keeps the
    // lines when the file cannot be written or replaced (a missing folder or a
    // read-only target included); the old file is then untouched. Sets opened()
    // to true on success.
    bool Save();

    // Loads the file, then answers the value of the first entry `key` in the first
    // section named `section`. Answers `defaultValue` unchanged when the file cannot
    // be read, the section is absent or the key is absent from it. The arguments
    // must not refer into lines(), which the reload may rewrite.
    std::string GetFileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue);

    // GetFileString with `defaultValue` as decimal text, converted like atoi:
    // leading blanks, an optional sign, then decimal digits up to the first other
    // byte. A value without digits answers 0 (not the default); a value beyond the
    // int32 range answers the nearest end of the range.
    std::int32_t GetInt(const std::string& section, const std::string& key,
                        std::int32_t defaultValue);

    // Sets `key` to `value` in the lines in memory only: replaces the key's entry in
    // the first section named `section`, or adds "key=value" at the end of that
    // section, or adds the section and the entry at the end of the lines. A line
    // holding ';' anywhere is passed over, so such an entry is never replaced.
    // Nothing reaches the disk before Save; the next lookup discards the change.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value);

    // WriteString of `value` as decimal text, then Save; answers Save's answer. On
    // an object that never loaded, the saved file holds only this section and key.
    bool WriteInt(const std::string& section, const std::string& key, std::int32_t value);

    // The text as the last Load or the writes since left it, for readers that look up many
    // keys of one reading.
    const IniText& text() const { return text_; }

    // The lines as the last Load or the writes since left them, without terminators.
    const std::vector<std::string>& lines() const { return text_.lines(); }

    // The result of the most recent attempt of Load or Save to reach the file;
    // false before the first attempt.
    bool opened() const { return opened_; }

    // The path given at construction.
    const std::string& path() const { return path_; }

private:
    std::string path_;
    IniText text_;
    bool opened_ = false;
    // The file's stamp when the lines were last read from it; valid while `stamped_`.
    IniFileStamp stamp_;
    bool stamped_ = false;
    // Buffer of the next read, kept to reuse its capacity.
    std::string readBuffer_;
};
