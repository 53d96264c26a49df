/*
 * Checks three decisions taken before a patch starts: whether the versions allow it, how much
 * space a text asks for, and whether the drives have that space. Each rule gets plain values and
 * returns an answer, so the tests are tables that need no installed suite and no real drive. The
 * three share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "patch/startup_rules.h"

namespace {

// A missing runtime (216) wins over an equal version (103), which wins over a version not on the
// lists (203). The last value selects the form: with "1.31" the fifth value is ignored and the
// .kftest ending is dropped, with "0" the fifth value is a second list and the ending stays. Lists
// are searched as plain text, so "6.1" is found in "6.1.0300.100ZH".
TEST(VersionGateRefusal, FollowsTheGatesOrderAndForms)
{
    const std::string jre = "C:\\Suite\\Jre";
    struct Case {
        const char* what;
        VersionGateInput input;
        int refusal;
    } cases[] = {
        {"no runtime comes first", {"0", "6.1.0305.131ZH", "6.1.0305.131ZH", "x", "x", "1.31"}, 216},
        {"no runtime, whatever else", {"0", "0", "6.1.0305.131ZH", "6.1.0305.131ZH", "0", "1.31"}, 216},
        {"the suite has the version already", {jre, "6.1.0400.140ZH", "6.1.0400.140ZH", "6.1.0400.140ZH", "0", "1.31"}, 103},
        {"only equality is refused as newer", {jre, "6.1.0300.100ZH", "6.1.0305.131ZH", "6.1.0305.131ZH", "0", "1.31"}, 0},
        {"current form, allowed", {jre, "0", "6.1.0305.131ZH", "6.1.0305.131ZH", "0", "1.31"}, 0},
        {"current form, not allowed", {jre, "0", "6.1.0305.131ZH", "6.1.0400.140ZH", "6.1.0305.131ZH", "1.31"}, 203},
        {"current form drops .kftest", {jre, "0", "6.1.0305.131ZH.kftest", "6.1.0305.131ZH", "0", "1.31"}, 0},
        {"older form keeps .kftest", {jre, "0", "6.1.0305.131ZH.kftest", "6.1.0305.131ZH", "0", "0"}, 203},
        {"older form, try list", {jre, "0", "6.1.0305.131ZH.kftest", "6.1.0305.131ZH", "6.1.0305.131ZH.kftest", "0"}, 0},
        {"older form, neither list", {jre, "0", "6.1.0305.131ZH", "6.1.0400.140ZH", "6.1.0401.140ZH", "0"}, 203},
        {"a list of several versions", {jre, "0", "6.1.0305.131ZH", "6.1.0300.100ZH,6.1.0305.131ZH", "0", "1.31"}, 0},
        {"a substring of the list passes", {jre, "0", "6.1", "6.1.0300.100ZH", "0", "1.31"}, 0},
        {"the letter case counts", {jre, "0", "6.1.0305.131zh", "6.1.0305.131ZH", "0", "1.31"}, 203},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionGateRefusal(c.input), c.refusal) << c.what;
}

// A number of 0 counts as no number, so "0" gives the fallback 5, as does "-5", which has no
// leading digit.
TEST(SpaceNeed, TakesTheLeadingDigitsOrTheFallback)
{
    struct Case {
        const char* text;
        std::int64_t need;
    } cases[] = {
        {"70", 70}, {"10MB", 10}, {"0", 5}, {"", 5}, {"none", 5}, {"-5", 5}, {"007", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(SpaceNeed(c.text, 5), c.need) << c.text;
}

// On one drive 70 + 10 = 80 does not fit into 75 but just fits into 80, and the second free value
// is ignored. On two drives each need is tested against its own free value. A free value of 0
// gives Unknown, not TooLittle, even though the need is larger.
TEST(DecideSpace, AddsTheNeedsOnOneDriveAndTestsTwoApart)
{
    struct Case {
        const char* what;
        bool shared;
        std::int64_t needSystem, needInstall, freeSystem, freeInstall;
        SpaceAnswer answer;
    } cases[] = {
        {"one drive, needs added", true, 70, 10, 75, 0, SpaceAnswer::TooLittle},
        {"one drive, room", true, 70, 10, 80, 0, SpaceAnswer::Enough},
        {"two drives, both with room", false, 70, 10, 75, 12, SpaceAnswer::Enough},
        {"two drives, the suite's too small", false, 70, 10, 75, 9, SpaceAnswer::TooLittle},
        {"two drives, the system's too small", false, 70, 10, 69, 500, SpaceAnswer::TooLittle},
        {"under one megabyte on the system drive", true, 5, 30, 0, 0, SpaceAnswer::Unknown},
        {"under one megabyte on the suite's drive", false, 5, 30, 100, 0, SpaceAnswer::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideSpace(c.shared, c.needSystem, c.needInstall, c.freeSystem, c.freeInstall), c.answer) << c.what;
    }
}

}  // namespace
