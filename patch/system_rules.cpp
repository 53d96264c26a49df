#include "patch/system_rules.h"

#include <cstring>

namespace {

struct PlaceholderText {
    Placeholder placeholder;
    const char* text;
};

// The order in which the placeholders are looked for; the first one found is the only one
// replaced.
constexpr PlaceholderText kPlaceholders[] = {
    {Placeholder::JavaHome, "JAVA_HOME"},
    {Placeholder::TargetDir, "TARGETDIR"},
    {Placeholder::WinDir, "WINDIR"},
    {Placeholder::WinSystemDir, "WINSYSTEMDIR"},
    {Placeholder::WinFontsDir, "WINFONTSDIR"},
};

const char* TextOf(Placeholder placeholder)
{
    for (const PlaceholderText& p : kPlaceholders) {
        if (p.placeholder == placeholder) return p.text;
    }
    return nullptr;
}

std::string ValueOf(Placeholder placeholder, const PlaceholderValues& values)
{
    switch (placeholder) {
    case Placeholder::JavaHome: return values.javaHome;
    case Placeholder::TargetDir: return values.installDir;
    case Placeholder::WinDir: return values.windowsFolder;
    case Placeholder::WinSystemDir: return values.systemFolder;
    case Placeholder::WinFontsDir: return values.windowsFolder + "\\Fonts";
    case Placeholder::None: break;
    }
    return std::string();
}

}  // namespace

int RightsLevelForPrivilegeCount(long count)
{
    if (count > 20) return 3;
    if (count >= 16) return 2;
    if (count >= 4) return 0;
    return -1;
}

Placeholder FirstPlaceholderIn(const std::string& path, LeadByteTest isLeadByte)
{
    for (const PlaceholderText& p : kPlaceholders) {
        if (ContainsText(path, p.text, isLeadByte)) return p.placeholder;
    }
    return Placeholder::None;
}

void ExpandPlaceholdersWith(std::string& path, const PlaceholderValues& values, LeadByteTest isLeadByte)
{
    const Placeholder found = FirstPlaceholderIn(path, isLeadByte);
    if (found == Placeholder::None) return;
    const char* text = TextOf(found);
    const size_t length = std::strlen(text);
    const std::string value = ValueOf(found, values);
    // The placeholders begin with capital letters, which are also valid second bytes of GBK
    // characters, so the search steps over whole characters and never matches inside a Chinese
    // folder name. It goes on after each inserted value, so a folder whose name holds the
    // placeholder's text is kept as it is.
    size_t at = FindText(path, text, isLeadByte);
    while (at != std::string::npos) {
        path.replace(at, length, value);
        at = FindText(path, text, isLeadByte, at + value.size());
    }
}
