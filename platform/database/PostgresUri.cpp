#include "platform/database/PostgresUri.h"

#include "platform/database/DaoErrors.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace tw::dao {

namespace {

constexpr QLatin1String Schemes[] = {QLatin1String("postgresql://"), QLatin1String("postgres://")};

// The libpq settings that a URI may carry, besides host, port, dbname and user. Anything else is
// refused rather than dropped: a setting the user wrote and that is not applied would surprise.
constexpr std::array<const char *, 14> Settings = {
    "service",        "sslmode",    "sslrootcert",          "sslcert",
    "sslkey",         "sslcrl",     "connect_timeout",      "application_name",
    "gssencmode",     "krbsrvname", "target_session_attrs", "passfile",
    "sslcompression", "options",
};

// Every way a URI could hand libpq a password.
constexpr std::array<const char *, 2> PasswordSettings = {"password", "sslpassword"};

PlatformError invalid(const QString &shown, const QString &reason)
{
    return PlatformError(DbErr::InvalidPath, QStringLiteral("'%1' is not a valid PostgreSQL "
                                                            "connection URI: %2.")
                                                 .arg(shown, reason));
}

PlatformError passwordRefused(const QString &shown)
{
    return PlatformError(
        DbErr::InvalidPath,
        QStringLiteral("The PostgreSQL connection URI '%1' carries a password; a password does "
                       "not belong in a database name, where it would be stored and shown. Put "
                       "it in ~/.pgpass (or the file that PGPASSFILE names) or in a service file "
                       "(pg_service.conf, used with ?service=NAME), or use peer, certificate or "
                       "GSSAPI authentication.")
            .arg(shown));
}

// %XX sequences decoded as UTF-8; false for a broken sequence, text that is not UTF-8, or a
// control character (which no name or setting holds).
bool decode(QStringView text, QString *out)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%')) {
            if (i + 2 >= text.size())
                return false;
            bool ok = false;
            const int value = text.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok || !text.at(i + 1).isLetterOrNumber() || !text.at(i + 2).isLetterOrNumber())
                return false;
            bytes.append(char(value));
            i += 2;
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    for (const QChar c : *out) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// A value as libpq's connection string reads it: in single quotes, with \ and ' escaped. Qt's
// driver turns every ';' of its options into a space, so such a value cannot be passed.
QString libpqQuoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The URI as messages show it: any password replaced, so that even a refusal never repeats it.
QString withoutPassword(const QString &uri, qsizetype schemeEnd)
{
    QString shown = uri;
    const qsizetype authorityEnd = [&] {
        qsizetype end = shown.size();
        for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
            const qsizetype at = shown.indexOf(stop, schemeEnd);
            if (at >= 0 && at < end)
                end = at;
        }
        return end;
    }();
    const qsizetype at = shown.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at >= schemeEnd) {
        const qsizetype colon = shown.indexOf(QLatin1Char(':'), schemeEnd);
        if (colon >= 0 && colon < at)
            shown.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    }
    const qsizetype query = shown.indexOf(QLatin1Char('?'), schemeEnd);
    if (query < 0)
        return shown;
    QStringList pairs = shown.mid(query + 1).split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const QString key = pair.section(QLatin1Char('='), 0, 0).toLower();
        for (const char *secret : PasswordSettings) {
            if (key == QLatin1String(secret))
                pair = key + QStringLiteral("=***");
        }
    }
    return shown.left(query + 1) + pairs.join(QLatin1Char('&'));
}

} // namespace

bool PostgresUri::isUri(const QString &name)
{
    for (const QLatin1String scheme : Schemes) {
        if (name.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

PostgresUri PostgresUri::parse(const QString &uri)
{
    qsizetype at = -1;
    for (const QLatin1String scheme : Schemes) {
        if (uri.startsWith(scheme, Qt::CaseInsensitive))
            at = scheme.size();
    }
    if (at < 0)
        throw invalid(uri, QStringLiteral("it does not start with postgresql://"));
    const QString shown = withoutPassword(uri, at);

    PostgresUri result;
    const QStringView rest = QStringView(uri).mid(at);
    if (rest.contains(QLatin1Char('#')))
        throw invalid(shown, QStringLiteral("it has a fragment ('#')"));
    const qsizetype queryAt = rest.indexOf(QLatin1Char('?'));
    const QStringView beforeQuery = queryAt < 0 ? rest : rest.left(queryAt);
    const qsizetype pathAt = beforeQuery.indexOf(QLatin1Char('/'));
    QStringView authority = pathAt < 0 ? beforeQuery : beforeQuery.left(pathAt);

    // user@host:port
    const qsizetype atSign = authority.lastIndexOf(QLatin1Char('@'));
    if (atSign >= 0) {
        const QStringView userInfo = authority.left(atSign);
        if (userInfo.contains(QLatin1Char(':')))
            throw passwordRefused(shown);
        if (!decode(userInfo, &result.user) || result.user.isEmpty())
            throw invalid(shown, QStringLiteral("the user name is empty or not valid"));
        authority = authority.mid(atSign + 1);
    }
    QStringView host = authority;
    QStringView port;
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw invalid(shown, QStringLiteral("an address in [ ] is not closed"));
        const QStringView after = host.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                throw invalid(shown, QStringLiteral("text follows the address in [ ]"));
            port = after.mid(1);
        }
        host = host.mid(1, close - 1);
        if (host.isEmpty())
            throw invalid(shown, QStringLiteral("the address in [ ] is empty"));
    } else if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (host.contains(QLatin1Char(',')))
        throw invalid(shown, QStringLiteral("it names several hosts; name one"));
    if (!decode(host, &result.host))
        throw invalid(shown, QStringLiteral("the host is not valid"));
    const auto setPort = [&](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > 65535 || !text.front().isDigit())
            throw invalid(
                shown, QStringLiteral("the port '%1' is not a number from 1 to 65535").arg(text));
        result.port = value;
    };
    if (!port.isNull()) {
        QString text;
        if (!decode(port, &text) || text.isEmpty())
            throw invalid(shown, QStringLiteral("the port is empty or not valid"));
        setPort(text);
    }
    if (pathAt >= 0) {
        const QStringView path = beforeQuery.mid(pathAt + 1);
        if (path.contains(QLatin1Char('/')))
            throw invalid(shown, QStringLiteral("the database name holds a '/'"));
        if (!decode(path, &result.database))
            throw invalid(shown, QStringLiteral("the database name is not valid"));
    }

    if (queryAt >= 0) {
        const QStringView query = rest.mid(queryAt + 1);
        for (const QStringView pair : query.split(QLatin1Char('&'))) {
            if (pair.isEmpty())
                continue;
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            QString key;
            QString value;
            if (eq < 0 || !decode(pair.left(eq), &key) || !decode(pair.mid(eq + 1), &value))
                throw invalid(shown, QStringLiteral("the setting '%1' is not key=value")
                                         .arg(eq < 0 ? pair.toString() : pair.left(eq).toString()));
            key = key.toLower();
            for (const char *secret : PasswordSettings) {
                if (key == QLatin1String(secret))
                    throw passwordRefused(shown);
            }
            if (key == QLatin1String("host")) {
                if (value.contains(QLatin1Char(',')))
                    throw invalid(shown, QStringLiteral("it names several hosts; name one"));
                result.host = value;
            } else if (key == QLatin1String("port")) {
                setPort(value);
            } else if (key == QLatin1String("dbname")) {
                result.database = value;
            } else if (key == QLatin1String("user")) {
                result.user = value;
            } else if (std::find_if(Settings.begin(), Settings.end(), [&](const char *known) {
                           return key == QLatin1String(known);
                       }) != Settings.end()) {
                if (value.contains(QLatin1Char(';')))
                    throw invalid(shown, QStringLiteral("the value of '%1' holds a ';'").arg(key));
                if (key == QLatin1String("service"))
                    result.service = value;
                result.options << key + QLatin1Char('=') + libpqQuoted(value);
            } else {
                throw invalid(shown, QStringLiteral("the setting '%1' is not one the engine "
                                                    "passes on")
                                         .arg(key));
            }
        }
    }
    return result;
}

QString PostgresUri::serverDescription() const
{
    const QString portText = port > 0 ? QString::number(port) : QStringLiteral("5432");
    if (host.startsWith(QLatin1Char('/')))
        return QStringLiteral("the PostgreSQL server at the socket folder %1 (port %2)")
            .arg(host, portText);
    if (!host.isEmpty())
        return QStringLiteral("the PostgreSQL server at %1:%2")
            .arg(host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']')
                                                 : host,
                 portText);
    if (!service.isEmpty())
        return QStringLiteral("the PostgreSQL server of the service %1").arg(service);
    return QStringLiteral("the default PostgreSQL server (port %1)").arg(portText);
}

} // namespace tw::dao
