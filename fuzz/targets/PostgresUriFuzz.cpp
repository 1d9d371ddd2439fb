// A database name that is a PostgreSQL connection URI: the whole input, read as UTF-8.
//
// Invariants: the parser answers with the URI's parts or with error 3044 and nothing else; a
// password written in the URI (user:password@ or password=...) is refused and never appears in
// the message; every part it gives is one that the driver can take as it is: a port of 1 to
// 65535 (or none), no control character in the host, database or user, and settings as
// key='value' with no ';' (which Qt's driver would turn into a space).

#include "FuzzCheck.h"

#include "platform/database/PostgresUri.h"
#include "platform/runtime/PlatformError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

using namespace tw;

namespace {

bool hasControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The password of the user part as written (not decoded), or an empty text.
QString writtenPassword(const QString &uri)
{
    const qsizetype start = uri.indexOf(QLatin1String("://"));
    if (start < 0)
        return {};
    qsizetype end = uri.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = uri.indexOf(stop, start + 3);
        if (at >= 0 && at < end)
            end = at;
    }
    const qsizetype atSign = uri.lastIndexOf(QLatin1Char('@'), end - 1);
    if (atSign < start + 3)
        return {};
    const qsizetype colon = uri.indexOf(QLatin1Char(':'), start + 3);
    if (colon < 0 || colon > atSign)
        return {};
    return uri.mid(colon + 1, atSign - colon - 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString uri = QStringLiteral("postgresql://") + text;
    const QString password = writtenPassword(uri);
    try {
        const dao::PostgresUri parts = dao::PostgresUri::parse(uri);
        const QString context = QStringLiteral("\"%1\"").arg(fuzz::visible(uri));
        fuzz::check(password.isEmpty(), "a URI with a password is refused", context);
        fuzz::check(parts.port == -1 || (parts.port >= 1 && parts.port <= 65535),
                    "a port is 1 to 65535", context);
        fuzz::check(!hasControl(parts.host) && !hasControl(parts.database) &&
                        !hasControl(parts.user),
                    "no control character reaches the driver", context);
        for (const QString &option : parts.options) {
            fuzz::check(!option.contains(QLatin1Char(';')) &&
                            option.contains(QLatin1String("='")) &&
                            option.endsWith(QLatin1Char('\'')) &&
                            !option.startsWith(QLatin1String("password")),
                        "a setting is key='value' without ';' and never a password",
                        context + QStringLiteral(": ") + fuzz::visible(option));
        }
    } catch (const PlatformError &error) {
        const QString context = QStringLiteral("\"%1\" raised %2 %3")
                                    .arg(fuzz::visible(uri))
                                    .arg(error.number())
                                    .arg(fuzz::visible(error.description()));
        fuzz::check(error.number() == 3044, "a URI is parts or error 3044, nothing else", context);
        // The URI as the message shows it, between its quotes; the advice after it is fixed
        // text. A password that is also some other part of the URI may show as that part, and
        // one with '*' may be met across the mask.
        const QString &said = error.description();
        const qsizetype open = said.indexOf(QLatin1Char('\''));
        qsizetype close = said.indexOf(QLatin1String("' carries a password"));
        if (close < 0)
            close = said.indexOf(QLatin1String("' is not a valid PostgreSQL connection URI"));
        if (password.size() >= 3 && uri.count(password) == 1 &&
            !password.contains(QLatin1Char('*'))) {
            fuzz::check(open >= 0 && close > open, "a refusal quotes the URI", context);
            fuzz::check(!said.mid(open + 1, close - open - 1).contains(password),
                        "a refusal never shows the password", context);
        }
    }
    return 0;
}
