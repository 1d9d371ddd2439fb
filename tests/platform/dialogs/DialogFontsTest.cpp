#include "platform/dialogs/DialogFonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace tw {
namespace {

double averageLetterWidth(const QFont &font)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(font).horizontalAdvance(letters) / double(letters.size());
}

QFont onePixelLarger(QFont font)
{
    font.setPixelSize(QFontInfo(font).pixelSize() + 1);
    return font;
}

const double kDpis[] = {96, 120, 144, 192};

// The dialogs were drawn for 8-point MS Sans Serif at 96 dpi: 6 pixels the average letter
// (rounded), 13 pixels the line. The dialog font is the largest size of the system's family
// within both, at every dpi in proportion.
TEST(DialogFontsTest, TheDialogFontIsTheLargestWithTheDesignsLetterWidthAndHeight)
{
    for (const double dpi : kDpis) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const double factor = dpi / 96.0;
        const QFont font = dialogFont(TwipsScale(dpi));
        EXPECT_LT(averageLetterWidth(font), 6.5 * factor);
        EXPECT_LE(QFontMetrics(font).height(), 13.0 * factor);
        const QFont larger = onePixelLarger(font);
        EXPECT_TRUE(averageLetterWidth(larger) >= 6.5 * factor ||
                    QFontMetrics(larger).height() > 13.0 * factor);
        EXPECT_FALSE(QFontInfo(font).fixedPitch());
    }
}

// Wider letters than the design's run captions into the frames: the desktop's own font is
// larger than the dialogs were drawn for, so the dialogs cannot simply take it.
TEST(DialogFontsTest, TheDialogFontIsSmallerThanTheDesktopsAndScalesWithTheDpi)
{
    const QFont standard = dialogFont(TwipsScale(96));
    EXPECT_LT(QFontInfo(standard).pixelSize(), QFontInfo(QFont()).pixelSize());
    EXPECT_GT(QFontInfo(dialogFont(TwipsScale(192))).pixelSize(),
              QFontInfo(standard).pixelSize() * 3 / 2);
}

TEST(DialogFontsTest, TheCodeFontIsFixedPitchAndAsTallAsTheDialogFont)
{
    for (const double dpi : kDpis) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const QFont code = codeFont(TwipsScale(dpi));
        const int height = QFontMetrics(dialogFont(TwipsScale(dpi))).height();
        EXPECT_TRUE(QFontInfo(code).fixedPitch()) << QFontInfo(code).family().toStdString();
        EXPECT_LE(QFontMetrics(code).height(), height);
        EXPECT_GT(QFontMetrics(onePixelLarger(code)).height(), height);
    }
}

} // namespace
} // namespace tw
