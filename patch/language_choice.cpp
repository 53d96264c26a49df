/*
 * Maps the installed version string to a language code: the parsed major number and the length of
 * the release part decide where TwoAt reads the two deciding characters.
 */
#include "patch/language_choice.h"

#include "common/version/product_version.h"

namespace {

// Two characters from `pos`, fewer when the text is shorter.
std::string TwoAt(const std::string& text, size_t pos)
{
    // substr throws when the position lies beyond the end. The empty text returned instead matches
    // no code, so the caller falls to its last return.
    return pos < text.size() ? text.substr(pos, 2) : std::string();
}

}  // namespace

std::string LanguageCodeForVersion(const std::string& installedVersion)
{
    ProductVersion version;
    ParseProductVersion(installedVersion, version);
    if (version.major < 4) {
        const std::string lead = TwoAt(installedVersion, 0);
        if (lead == "00") return "zh_CN";
        if (lead == "01") return "zh_TW";
        if (lead == "02") return "en";
        return "ja";
    }
    const std::string region = TwoAt(installedVersion, version.release.size() == 5 ? 12 : 14);
    if (region == "ZH") return "zh_CN";
    if (region == "JA") return "ja";
    if (region == "TW") return "zh_TW";
    if (region == "FR") return "FRE";
    return "en";
}
