/*
 * Words counts for messages and replaces control characters in text taken from files with visible
 * escapes.
 */
#include "tools/twsnip/MessageText.h"

namespace tw::snip {

QString counted(qint64 count, const QString &singular, const QString &plural)
{
    // Only 1 takes the singular, so zero reads "0 blocks".
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

QString shownText(QStringView text, bool keepLineEnds)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' && keepLineEnds) {
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            // Two hex digits, zero-filled: a tab becomes \x09, and so does "\n" become \x0a
            // without keepLineEnds.
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else if (u >= 0x80 && u < 0xA0) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tw::snip
