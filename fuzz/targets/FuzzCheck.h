#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace tw::fuzz {

// A broken invariant: says which and with what, then aborts, so that libFuzzer keeps the input
// as a finding and the replay test fails on it.
[[noreturn]] inline void fail(const char *invariant, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz invariant failed: %s\n", invariant);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const char *invariant, const QString &detail = {})
{
    if (!holds)
        fail(invariant, detail);
}

// Text made visible for a report: control characters and non-ASCII as \uXXXX.
inline QString visible(QStringView text, qsizetype limit = 200)
{
    QString out;
    for (qsizetype i = 0; i < text.size() && i < limit; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x7F && c != u'\\')
            out += QChar(c);
        else
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
    if (text.size() > limit)
        out += QStringLiteral("... (%1 characters)").arg(text.size());
    return out;
}

inline QString visible(const QByteArray &bytes, qsizetype limit = 200)
{
    return visible(QString::fromLatin1(bytes), limit);
}

} // namespace tw::fuzz
