#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dpi_scale.h"

namespace {

using ui::points_to_pixels;
using ui::scale_for_dpi;

TEST(DpiScale, ScalesLikeMulDiv)
{
    struct Case {
        int pixels;
        int dpi;
        int scaled;
    };
    const std::vector<Case> cases = {
        {700, 96, 700},   {700, 144, 1050}, {610, 120, 763},  // 762.5 rounds up
        {14, 120, 18},    {6, 120, 8},      {1, 144, 2},  // 1.5 rounds away from zero
        {-3, 144, -5},    {0, 192, 0},      {12, 168, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_for_dpi(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
    }
}

TEST(DpiScale, PointSizesBecomePixelHeights)
{
    EXPECT_EQ(points_to_pixels(9, 96), 12);
    EXPECT_EQ(points_to_pixels(18, 96), 24);
    EXPECT_EQ(points_to_pixels(12, 96), 16);
    EXPECT_EQ(points_to_pixels(9, 120), 15);
    EXPECT_EQ(points_to_pixels(9, 144), 18);
}

}  // namespace
