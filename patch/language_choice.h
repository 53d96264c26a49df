#pragma once
// Which language's texts Patch shows, decided by the installed suite's version string.

#include <string>

// The language code for `installedVersion`: for a major version below 4 (or a string that
// does not parse) its first two characters decide (00 zh_CN, 01 zh_TW, 02 en, anything else
// ja); from major version 4 on, the region letters at position 12 (when the release part has
// five characters) or 14 decide (ZH zh_CN, JA ja, TW zh_TW, FR FRE, anything else en).
std::string LanguageCodeForVersion(const std::string& installedVersion);
