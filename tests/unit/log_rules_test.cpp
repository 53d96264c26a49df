/*
 * Fixes the exact text of two log entries, the header of a run and the line naming both versions.
 */
#include <gtest/gtest.h>

#include "common/version/log_rules.h"

namespace {

TEST(RunHeaderText, PadsTheTimeWithBlanksAndTheDateNotAtAll)
{
    // 16 April 2012, 9:05:03: ten equals signs, 2012/4/16, four blanks, 9: 5: 3.
    EXPECT_EQ(RunHeaderText(2012, 4, 16, 9, 5, 3), "\r\n\r\n========== 2012/4/16    9: 5: 3 ==========\r\n");
    // Three blanks precede an hour padded to two places, so 23 shows three and 9 shows four.
    EXPECT_EQ(RunHeaderText(2026, 12, 20, 23, 59, 10), "\r\n\r\n========== 2026/12/20   23:59:10 ==========\r\n");
}

TEST(FromVersionText, NamesBothVersions)
{
    EXPECT_EQ(FromVersionText("6.1.0305.131ZH", "0"), "From version 6.1.0305.131ZH --> version 0");
    EXPECT_EQ(FromVersionText("", ""), "From version  --> version ");
}

}  // namespace
