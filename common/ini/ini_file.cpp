#include "common/ini/ini_file.h"

#include <utility>

#include "common/ini/ini_file_io.h"
#include "common/text/ascii.h"

IniFile::IniFile(std::string path, LeadByteTest isLeadByte) : path_(std::move(path)), text_(isLeadByte) {}

IniFile::~IniFile() = default;

bool IniFile::Load()
{
    if (!ReadIniFileBytes(path_, readBuffer_)) {
        opened_ = false;
        return false;
    }
    opened_ = true;
    text_.Assign(readBuffer_);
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
    return LeadingInteger<std::int32_t>(GetFileString(section, key, std::to_string(defaultValue)));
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
