#include <gtest/gtest.h>

#include "patch/ui/banner_geometry.h"

namespace {

TEST(PlaceBanner, ScalesWithTheClientArea)
{
    struct Case {
        int left, top, right, bottom;
        int x, y, width, height;
    } cases[] = {
        {0, 0, 432, 283, 15, 15, 120, 234},     // the design size: drawn 1:1
        {0, 0, 540, 354, 18, 18, 150, 292},     // 125 %: every value rounded toward zero
        {0, 0, 431, 282, 14, 14, 119, 233},     // one pixel short: each value drops below the design
        {10, 20, 442, 303, 25, 35, 120, 234},   // a client rectangle that does not start at 0
        {0, 0, 864, 566, 30, 30, 240, 468},     // twice the size: exactly twice
        {0, 0, 0, 0, 0, 0, 0, 0},               // a minimised window has no client area
    };
    for (const Case& c : cases) {
        const BannerPlacement placement = PlaceBanner(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(placement.x, c.x) << c.right << "x" << c.bottom;
        EXPECT_EQ(placement.y, c.y) << c.right << "x" << c.bottom;
        EXPECT_EQ(placement.width, c.width) << c.right << "x" << c.bottom;
        EXPECT_EQ(placement.height, c.height) << c.right << "x" << c.bottom;
    }
}

}  // namespace
