#include "platform/database/PostgresErrors.h"

#include "platform/database/DaoErrors.h"
#include "platform/database/PostgresUri.h"

#include <QSqlError>
#include <QStringList>

namespace tw::dao {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// One line without Qt's SQLSTATE in parentheses (the number says what it meant), libpq's
// "ERROR:" or "FATAL:" tag or a final full stop.
QString tidied(const QString &libpqText, const QString &code)
{
    QString text = libpqText.simplified();
    // Where in the server's own functions (a team library's triggers) it arose is no help.
    if (const qsizetype context = text.indexOf(QLatin1String(" CONTEXT: ")); context >= 0)
        text.truncate(context);
    const QString suffix = QLatin1String(" (") + code + QLatin1Char(')');
    if (!code.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    const QString bare = QLatin1Char('(') + code + QLatin1Char(')');
    if (!code.isEmpty() && text.endsWith(bare))
        text.chop(bare.size());
    for (const QLatin1String tag : {QLatin1String("FATAL: "), QLatin1String("ERROR: ")}) {
        if (text.startsWith(tag))
            text = text.mid(tag.size());
    }
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// libpq's text on one line, without the server it names (messages name it once), its "ERROR:"
// or "FATAL:" tag and its CONTEXT. The lines of a failed connection become sentences ("Connection
// refused. Is the server running ...?"); the caller ends the last one.
QString reasonOf(const QSqlError &error)
{
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QLatin1String failed(" failed: ");
    if (text.startsWith(QLatin1String("connection to server")) && text.contains(failed)) {
        QStringList sentences;
        for (const QString &line : text.mid(text.lastIndexOf(failed) + failed.size())
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString sentence = line.simplified();
            if (sentence.isEmpty())
                continue;
            if (!sentences.isEmpty() && !sentences.last().endsWith(QLatin1Char('.')) &&
                !sentences.last().endsWith(QLatin1Char('?')))
                sentences.last() += QLatin1Char('.');
            sentences << sentence;
        }
        text = sentences.join(QLatin1Char(' '));
    }
    // Where in the server's work it happened (a tuple's place) tells the user nothing.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("CONTEXT:")); });
    return tidied(lines.join(QLatin1Char('\n')), error.nativeErrorCode());
}

// Why a session ended: the first line says it ("terminating connection due to administrator
// command", "server closed the connection unexpectedly"); libpq's guesses follow.
QString lostReasonOf(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return tidied(text.section(QLatin1Char('\n'), 0, 0, QString::SectionSkipEmpty),
                  error.nativeErrorCode());
}

// `reason` ended as a sentence: a question keeps its mark.
QString ended(const QString &reason)
{
    return reason.endsWith(QLatin1Char('?')) ? reason : reason + QLatin1Char('.');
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
                         QStringLiteral("The connection to %1 for %2 was lost: %3")
                             .arg(parts.serverDescription(), quoted(uri), ended(reason)));
}

} // namespace

bool isConnectionLost(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // No SQLSTATE at all: libpq lost the server before it answered.
    return code.isEmpty() || code.startsWith(QLatin1String("08")) ||
           code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
           code == QLatin1String("57P03");
}

PlatformError reconnectFailed(const QSqlError &error, const QString &uri, const PostgresUri &parts)
{
    return PlatformError(DbErr::DiskOrNetworkError,
                         QStringLiteral("The connection to %1 for %2 was lost and could not be "
                                        "made again: %3")
                             .arg(parts.serverDescription(), quoted(uri), ended(reasonOf(error))));
}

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
            QStringLiteral("Cannot reach %1 for %2: %3").arg(server, quoted(uri), ended(reason)));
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
    if (isConnectionLost(error))
        return connectionLost(uri, parts, lostReasonOf(error));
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
                             QStringLiteral("Could not update %1; another user holds the row: "
                                            "%2.")
                                 .arg(quoted(uri), reason));
    }
    if (code == QLatin1String("53100")) {
        return PlatformError(DbErr::DiskFull,
                             QStringLiteral("Not enough space on %1 to save the changes to %2; "
                                            "nothing was saved: %3.")
                                 .arg(parts.serverDescription(), quoted(uri), reason));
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
