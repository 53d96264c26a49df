/*
 * Checks two functions with tables of inputs and expected answers: one turns a platform id and
 * version numbers into a small class number, the other tells whether such a class number belongs
 * to the 9x family.
 */
#include <gtest/gtest.h>

#include "common/version/windows_version.h"

namespace {

TEST(ClassifyWindowsVersion, FollowsTheVersionTable)
{
    struct Case {
        unsigned platform, major, minor;
        // -1 means no class fits. The numbers don't follow release order: 4.90 gives 2 but the
        // older 4.10 gives 3.
        int expected;
    } cases[] = {
        {kPlatformWin32s, 3, 11, 0},
        {kPlatformWin32s, 0, 0, 0},
        {kPlatformWindows9x, 4, 0, 1},   // 95
        {kPlatformWindows9x, 4, 90, 2},  // Me
        {kPlatformWindows9x, 4, 10, 3},  // 98
        {kPlatformWindows9x, 4, 3, -1},  // other 9x minor versions
        {kPlatformWindows9x, 3, 10, -1}, // a 9x major version below 4
        {kPlatformWindows9x, 5, 0, -1},
        {kPlatformNt, 3, 51, 4},
        {kPlatformNt, 4, 0, 4},
        {kPlatformNt, 0, 0, 4},
        {kPlatformNt, 5, 0, 5},  // 2000
        {kPlatformNt, 5, 1, 6},  // XP
        {kPlatformNt, 5, 2, 7},  // Server 2003
        {kPlatformNt, 5, 3, -1},
        {kPlatformNt, 6, 0, 8},
        {kPlatformNt, 6, 1, 8},  // 7
        {kPlatformNt, 6, 3, 8},
        {kPlatformNt, 7, 0, -1},
        {kPlatformNt, 10, 0, -1},
        {3, 6, 1, -1},  // Windows CE and anything unknown
    };
    for (const Case& c : cases) {
        // EXPECT_EQ doesn't stop the loop, so the printed inputs tell failing rows apart.
        EXPECT_EQ(ClassifyWindowsVersion(c.platform, c.major, c.minor), c.expected)
            << "platform " << c.platform << " " << c.major << "." << c.minor;
    }
}

TEST(IsWindows9xClass, IsTrueForNinetyFiveMeAndNinetyEightOnly)
{
    struct Case {
        int versionClass;
        // 0 and 4 sit just outside the accepted run 1 to 3; -1, the no-match answer, must also
        // give false.
        bool windows9x;
    } cases[] = {
        {-1, false}, {0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {6, false}, {8, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWindows9xClass(c.versionClass), c.windows9x) << c.versionClass;
}

}  // namespace
