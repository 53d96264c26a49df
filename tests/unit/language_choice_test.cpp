#include <gtest/gtest.h>

#include "patch/language_choice.h"

namespace {

TEST(LanguageCodeForVersion, FollowsTheVersionString)
{
    struct Case {
        const char* version;
        const char* code;
    } cases[] = {
        {"6.1.0305.131ZH", "zh_CN"},
        {"6.1.0305.131TW", "zh_TW"},
        {"6.1.0305.131FR", "FRE"},
        {"6.1.0305.131JA", "ja"},
        {"6.1.0305.131US", "en"},
        {"6.1.0305.13100ZH", "zh_CN"}, // a release of other than five characters: read at 14
        {"6.1.0305.1310ZH", "en"},     // ... which here is "H"
        {"01.1.0305.131ZH", "zh_TW"},  // major below 4: the first two characters decide
        {"00.1.0305.131ZH", "zh_CN"},
        {"02.1.0305.131ZH", "en"},
        {"05.1.0305.131ZH", "ja"},
        {"", "ja"},                    // no suite registered
        {"6.1.0305", "ja"},            // does not parse: major stays 0
        {"6.1.0305.131", "en"},        // too short for the region letters
    };
    for (const Case& c : cases) EXPECT_EQ(LanguageCodeForVersion(c.version), c.code) << c.version;
}

}  // namespace
