#include "common/ini/ini_file.h"

#include <utility>

#include "common/ini/ini_file_io.h"

IniFile::IniFile(std::string path, LeadByteTest isLeadByte) : path_(std::move(path)), text_(isLeadByte) {}

IniFile::~IniFile() = default;

bool IniFile::Load()
{
    // Asked before the read: a write between the two makes the next stamp differ.
    IniFileStamp stamp;
    const bool stamped = QueryIniFileStamp(path_, stamp);
    if (stamped && stamped_ && opened_ && text_.MatchesBytes() && stamp.size == stamp_.size &&
        stamp.writeTime == stamp_.writeTime && stamp_.askedAt > stamp_.writeTime &&
        stamp_.askedAt - stamp_.writeTime > kIniFileTimeResolution) {
        return true;
    }
    stamped_ = false;
    if (!ReadIniFileBytes(path_, readBuffer_)) {
        opened_ = false;
        return false;
    }
    opened_ = true;
    text_.Assign(readBuffer_);
    stamp_ = stamp;
    stamped_ = stamped;
    return true;
}

bool IniFile::Save()
{
    std::string bytes = text_.Bytes();
    if (!ReplaceIniFileBytes(path_, bytes)) {
        opened_ = false;
        return false;
    }
    opened_ = true;
    // The file's new stamp is asked for by the next lookup, which reads the file again.
    stamped_ = false;
    // The file now holds these bytes, so the next lookup need not split them again
    // when they give the same lines back.
    text_.MarkSaved(std::move(bytes));
    return true;
}

std::string IniFile::GetFileString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue)
{
    if (!Load()) {
        return defaultValue;
    }
    return text_.GetString(section, key, defaultValue);
}

std::int32_t IniFile::GetInt(const std::string& section, const std::string& key,
                             std::int32_t defaultValue)
{
    return Load() ? text_.GetInt(section, key, defaultValue) : defaultValue;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value)
{
    text_.WriteString(section, key, value);
}

bool IniFile::WriteInt(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
    return Save();
}
