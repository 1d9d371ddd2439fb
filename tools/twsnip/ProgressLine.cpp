/*
 * Computes a percentage and draws it as a text bar, both from the same rounding down, so 100
 * appears only when all is done.
 */
#include "tools/twsnip/ProgressLine.h"

#include <algorithm>

namespace tw::snip {

int percentOf(qint64 done, qint64 total)
{
    // Nothing to do counts as done, which also avoids dividing by zero.
    if (total <= 0)
        return 100;
    return int(std::clamp<qint64>(done, 0, total) * 100 / total);
}

QString progressLine(const QString &verb, qint64 done, qint64 total, const QString &noun)
{
    constexpr int kWidth = 30;
    const int percent = percentOf(done, total);
    // 50% fills 15 of the 30 places.
    const int filled = percent * kWidth / 100;
    return QStringLiteral("\r%1 [%2%3] %4% %5 of %6 %7")
               .arg(verb, QString(filled, u'#'), QString(kWidth - filled, u' '))
               .arg(percent, 3)
               .arg(done)
               .arg(total)
               .arg(noun) +
           (percent == 100 ? QStringLiteral("\n") : QString());
}

} // namespace tw::snip
