#include "platform/database/PostgresErrors.h"

#include "platform/database/DaoErrors.h"
#include "platform/database/PostgresUri.h"

#include <QSqlError>

namespace tw::dao {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// libpq's text on one line, without the server it names (messages name it once) and without its
// "ERROR:" or "FATAL:" tag.
QString reasonOf(const QSqlError &error)
{
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    text = text.simplified();
    // Where in the server's own functions (a team library's triggers) it arose is no help.
    if (const qsizetype context = text.indexOf(QLatin1String(" CONTEXT: ")); context >= 0)
        text.truncate(context);
    const QLatin1String failed(" failed: ");
    if (text.startsWith(QLatin1String("connection to server")) && text.contains(failed))
        text = text.mid(text.lastIndexOf(failed) + failed.size());
    // Qt's driver adds the SQLSTATE in parentheses; the number says what it meant.
    const QString code = QLatin1String(" (") + error.nativeErrorCode() + QLatin1Char(')');
    if (!error.nativeErrorCode().isEmpty() && text.endsWith(code))
        text.chop(code.size());
    for (const QLatin1String tag : {QLatin1String("FATAL: "), QLatin1String("ERROR: ")}) {
        if (text.startsWith(tag))
            text = text.mid(tag.size());
    }
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// 'relation "codeblocks" does not exist' -> codeblocks
QString firstQuotedName(const QString &message)
{
    const qsizetype open = message.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : message.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : message.mid(open + 1, close - open - 1);
}

PlatformError connectionLost(const QString &uri, const PostgresUri &parts, const QString &reason)
{
    return PlatformError(DbErr::DiskOrNetworkError,
                         QStringLiteral("The connection to %1 for %2 was lost: %3.")
                             .arg(parts.serverDescription(), quoted(uri), reason));
}

} // namespace

PlatformError nulCharacter(const QString &field)
{
    return PlatformError(DbErr::ConversionError,
                         QStringLiteral("The text for field %1 holds the character U+0000, which "
                                        "a PostgreSQL database cannot store; nothing was saved.")
                             .arg(quoted(field)));
}

PlatformError connectionRefused(const QSqlError &error, const QString &uri,
                                const PostgresUri &parts)
{
    const QString reason = reasonOf(error);
    const QString server = parts.serverDescription();
    const QString raw = error.databaseText();
    if (!raw.contains(QLatin1String("FATAL:"))) {
        return PlatformError(
            DbErr::DiskOrNetworkError,
            QStringLiteral("Cannot reach %1 for %2: %3.").arg(server, quoted(uri), reason));
    }
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("3D000") || (raw.contains(QLatin1String("database \"")) &&
                                           raw.contains(QLatin1String("does not exist")))) {
        return PlatformError(DbErr::FileNotFound,
                             QStringLiteral("Could not find the database %1 on %2: %3.")
                                 .arg(quoted(uri), server, reason));
    }
    return PlatformError(DbErr::CannotOpenFile,
                         QStringLiteral("%1 refused to open %2: %3.")
                             .arg(server.left(1).toUpper() + server.mid(1), quoted(uri), reason));
}

PlatformError fromPostgresError(const QSqlError &error, const QString &uri,
                                const PostgresUri &parts, const QString &sql, bool writing)
{
    const QString code = error.nativeErrorCode();
    const QString reason = reasonOf(error);
    const QString message = error.databaseText();
    const QString codeClass = code.left(2);
    if (code.isEmpty() || codeClass == QLatin1String("08") || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03")) {
        // No SQLSTATE at all: libpq lost the server before it answered.
        return connectionLost(uri, parts, reason);
    }
    if (code == QLatin1String("42P01")) {
        return PlatformError(DbErr::TableNotFound,
                             QStringLiteral("The table or query %1 does not exist in %2.")
                                 .arg(quoted(firstQuotedName(message)), quoted(uri)));
    }
    if (code == QLatin1String("42703")) {
        return PlatformError(DbErr::UnknownName,
                             QStringLiteral("Unknown field name %1 in the query %2.")
                                 .arg(quoted(firstQuotedName(message)), quoted(sql)));
    }
    if (codeClass == QLatin1String("42") && code != QLatin1String("42501")) {
        return PlatformError(
            DbErr::SyntaxError,
            QStringLiteral("Syntax error in the query %1: %2.").arg(quoted(sql), reason));
    }
    if (code == QLatin1String("42501") || code == QLatin1String("25006")) {
        if (writing) {
            return PlatformError(DbErr::ReadOnly,
                                 QStringLiteral("Cannot update %1. The database is read-only for "
                                                "you: %2.")
                                     .arg(quoted(uri), reason));
        }
        return PlatformError(DbErr::CannotOpenFile,
                             QStringLiteral("Cannot read %1: %2.").arg(quoted(uri), reason));
    }
    if (codeClass == QLatin1String("23")) {
        return PlatformError(
            DbErr::DuplicateValue,
            QStringLiteral("The changes were refused by a rule of the table: %1.").arg(reason));
    }
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") ||
        code == QLatin1String("55P03")) {
        return PlatformError(DbErr::RowLocked,
                             QStringLiteral("Could not update %1; currently locked by another "
                                            "connection: %2.")
                                 .arg(quoted(uri), reason));
    }
    if (code == QLatin1String("53100")) {
        return PlatformError(DbErr::DiskFull,
                             QStringLiteral("Not enough space on the server to save the changes "
                                            "to %1: %2.")
                                 .arg(quoted(uri), reason));
    }
    if (code == QLatin1String("53200"))
        return PlatformError(Err::OutOfMemory);
    if (codeClass == QLatin1String("22")) {
        return PlatformError(DbErr::ConversionError,
                             QStringLiteral("Data type conversion error in the query %1: %2.")
                                 .arg(quoted(sql), reason));
    }
    return PlatformError(DbErr::EngineError,
                         QStringLiteral("Database error in %1: %2.").arg(quoted(uri), reason));
}

} // namespace tw::dao
