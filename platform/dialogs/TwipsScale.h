#pragma once

#include "platform/dialogs/Twips.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

namespace tw {

// A place and size in twips: left, top, width, height, as the dialog tables give them.
struct TwipsRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The one conversion between twips and pixels: 1440 twips to the inch, so 15 twips to a pixel
// on a screen of 96 logical dpi; other logical dpi scale it. Every twips value is rounded to the
// nearest pixel on its own, as the runtime converts each property separately.
class TwipsScale
{
public:
    static constexpr int kTwipsPerInch = 1440;
    static constexpr double kStandardDpi = 96.0;

    constexpr explicit TwipsScale(double logicalDpi = kStandardDpi)
        : m_dpi(logicalDpi > 0 ? logicalDpi : kStandardDpi)
    {}
    // The scale of `screen`; of the primary screen when null; the standard one without screens.
    static TwipsScale forScreen(const QScreen *screen = nullptr);

    double dpi() const { return m_dpi; }
    double twipsPerPixel() const { return kTwipsPerInch / m_dpi; }

    int toPixels(int twips) const;
    int toTwips(int pixels) const;
    QPoint toPixels(const TwipsPoint &point) const;
    QSize toPixels(const TwipsSize &size) const;
    QRect toPixels(const TwipsRect &rect) const;
    TwipsPoint toTwips(const QPoint &point) const;
    TwipsSize toTwips(const QSize &size) const;

private:
    double m_dpi;
};

// The whole geometry of the primary screen in twips (not only its work area).
TwipsSize primaryScreenTwips();

} // namespace tw
