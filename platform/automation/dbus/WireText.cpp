/*
 * Walks UTF-16 text character by character to find what a D-Bus string cannot carry, either to
 * report it or to write it as an escape.
 */
#include "platform/automation/dbus/WireText.h"

namespace tw {

namespace {

// The length of the character at `i` when D-Bus can carry it (1 or 2 code units), 0 otherwise.
qsizetype carriedLength(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.unicode() == 0)
        return 0;
    // A high surrogate counts only together with the low one after it; at the end of the text it
    // is unpaired.
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 0;
    return c.isLowSurrogate() ? 0 : 1;
}

} // namespace

bool fitsDBusString(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = carriedLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

QString escapedForDBusString(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = carriedLength(text, i);
        if (length == 0) {
            escaped += QStringLiteral("\\u") +
                       QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, u'0');
            ++i;
        } else {
            escaped += text.mid(i, length);
            i += length;
        }
    }
    return escaped;
}

} // namespace tw
