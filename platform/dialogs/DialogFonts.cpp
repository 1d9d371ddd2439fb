#include "platform/dialogs/DialogFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

namespace tw {

namespace {

// The dialogs were drawn for 8-point MS Sans Serif at 96 dpi, whose dialog base units are 6 x 13
// pixels: the average width of the letters A-Z and a-z, rounded to whole pixels, and the cell
// height. Buttons, labels and boxes are sized for captions in those letters, so a font with the
// same base units fits them as drawn; a wider font (the desktop's usual 9-point sans is about a
// quarter wider) runs captions into the frames. Twips scale with the screen's dpi, so the base
// units do.
constexpr double kDesignLetterWidth = 6.0;
constexpr double kDesignHeight = 13.0;
// Below this no font is readable; it is taken when even this size is too large.
constexpr int kSmallestPixelSize = 6;

double averageLetterWidth(const QFont &font)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(font).horizontalAdvance(letters) / double(letters.size());
}

// `font` at the largest pixel size up to `largest` that `fits` accepts.
template <typename Fits> QFont largestFitting(QFont font, int largest, Fits fits)
{
    int chosen = kSmallestPixelSize;
    for (int pixels = kSmallestPixelSize; pixels <= largest; ++pixels) {
        font.setPixelSize(pixels);
        if (fits(font))
            chosen = pixels;
    }
    font.setPixelSize(chosen);
    return font;
}

} // namespace

QFont dialogFont(const TwipsScale &scale)
{
    const double factor = scale.dpi() / TwipsScale::kStandardDpi;
    // The base unit is the average rounded: any average below 6.5 gives the design's 6.
    const double widest = (kDesignLetterWidth + 0.5) * factor;
    const double tallest = kDesignHeight * factor;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    return largestFitting(font, int(std::ceil(tallest)), [&](const QFont &candidate) {
        return averageLetterWidth(candidate) < widest &&
               QFontMetrics(candidate).height() <= tallest;
    });
}

QFont codeFont(const TwipsScale &scale)
{
    const int height = QFontMetrics(dialogFont(scale)).height();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return largestFitting(font, height, [height](const QFont &candidate) {
        return QFontMetrics(candidate).height() <= height;
    });
}

} // namespace tw
