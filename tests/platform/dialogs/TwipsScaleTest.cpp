/*
 * Checks the conversion between twips, 1440 to the inch, and pixels at several resolutions, for
 * single values and for whole sizes and rectangles.
 */
#include "platform/dialogs/TwipsScale.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(TwipsScaleTest, ConvertsEachValueToTheNearestPixel)
{
    struct Case
    {
        double dpi;
        int twips;
        int pixels;
    };
    // Pixels are twips * dpi / 1440. At 96 dpi, 8 twips give 0.53 and so 1, while 7 give 0.47 and
    // so 0; -23 gives -1.53 and so -2.
    const Case cases[] = {
        {96, 1440, 96},   {96, 15, 1},      {96, 4230, 282}, {96, 1476, 98}, // 98.4
        {96, 3168, 211},                                                     // 211.2
        {96, 8, 1},       {96, 7, 0},       {96, -22, -1},   {96, -23, -2},
        {120, 1440, 120}, {120, 4230, 353}, // 352.5 rounds away from zero
        {144, 1440, 144}, {144, 15, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.twips << " twips");
        EXPECT_EQ(TwipsScale(c.dpi).toPixels(c.twips), c.pixels);
    }
}

TEST(TwipsScaleTest, ConvertsPixelsBackAndPlacesWholeRectangles)
{
    const TwipsScale standard;
    EXPECT_DOUBLE_EQ(standard.twipsPerPixel(), 15.0);
    EXPECT_EQ(standard.toTwips(167), 2505);
    // At 120 dpi a pixel is 1440 / 120 = 12 twips.
    EXPECT_EQ(TwipsScale(120).toTwips(10), 120);
    // Position and size are both divided by 15: 2505 / 15 = 167 and 5790 / 15 = 386.
    EXPECT_EQ(standard.toPixels(TwipsRect{2505, 3450, 5790, 3120}), QRect(167, 230, 386, 208));
    EXPECT_EQ(standard.toPixels(TwipsSize{4230, 3705}), QSize(282, 247));
    EXPECT_EQ(standard.toTwips(QSize(800, 600)).width, 12000);
    // A non-positive dpi would divide by zero: the standard scale stands in.
    EXPECT_DOUBLE_EQ(TwipsScale(0).twipsPerPixel(), 15.0);
}

} // namespace
} // namespace tw
