/*
 * Converts between twips and pixels. The point, size and rectangle overloads pass each member
 * through the two integer conversions, so rounding happens in one place.
 */
#include "platform/dialogs/TwipsScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tw {

TwipsScale TwipsScale::forScreen(const QScreen *screen)
{
    // Screens can be asked for only once a QGuiApplication exists.
    if (screen == nullptr && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? TwipsScale(screen->logicalDotsPerInch()) : TwipsScale();
}

int TwipsScale::toPixels(int twips) const
{
    // At 96 dpi, 100 twips / 15 = 6.67 gives 7 pixels; toTwips(7) gives 105, so a round trip may
    // change the value.
    return int(std::lround(twips / twipsPerPixel()));
}

int TwipsScale::toTwips(int pixels) const
{
    return int(std::lround(pixels * twipsPerPixel()));
}

QPoint TwipsScale::toPixels(const TwipsPoint &point) const
{
    return {toPixels(point.left), toPixels(point.top)};
}

QSize TwipsScale::toPixels(const TwipsSize &size) const
{
    return {toPixels(size.width), toPixels(size.height)};
}

QRect TwipsScale::toPixels(const TwipsRect &rect) const
{
    // The width is rounded by itself: at 96 dpi, left 8 and width 8 become 1 and 1, though the
    // right edge at 16 twips rounds to 1.
    return {toPixels(rect.left), toPixels(rect.top), toPixels(rect.width), toPixels(rect.height)};
}

TwipsPoint TwipsScale::toTwips(const QPoint &point) const
{
    return {toTwips(point.x()), toTwips(point.y())};
}

TwipsSize TwipsScale::toTwips(const QSize &size) const
{
    return {toTwips(size.width()), toTwips(size.height())};
}

TwipsSize primaryScreenTwips()
{
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    // Without a screen the size is 0 by 0, which callers must expect.
    if (screen == nullptr)
        return {};
    return TwipsScale::forScreen(screen).toTwips(screen->geometry().size());
}

} // namespace tw
