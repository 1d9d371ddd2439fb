/*
 * Turns failures of the database engine into PlatformError values, which the functions return for
 * the caller to throw. Small builders join an error number with a message that quotes the file,
 * table or field concerned. fromSqlError builds on them: it sorts a driver error first by SQLite's
 * result code, then, where the code says too little, by the wording of SQLite's message, and ends
 * in a general error. Some conditions share a number, so the number alone does not always tell
 * them apart.
 */
#include "platform/database/DaoErrors.h"

#include "platform/database/FileIdentity.h"

#include <QSqlError>

namespace tw::dao {

namespace {

// SQLite's refusal to write a file that was deleted or renamed over since it was opened.
constexpr int ReadOnlyDbMoved = 8 | (4 << 8);

// SQLite's primary result codes that the engine tells apart.
enum SqliteCode {
    // These values fit in the low byte, so compare them only with a code whose higher bits have
    // been masked off.
    Busy = 5,
    Locked = 6,
    NoMemory = 7,
    ReadOnlyDb = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    Constraint = 19,
    NotADb = 26,
};

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// "no such table: codeblocks" -> "codeblocks"
QString nameAfter(const QString &message, QLatin1String prefix)
{
    // Everything after the prefix counts as the name, with the blank that follows the colon
    // trimmed; a message without the prefix gives an empty name.
    const qsizetype at = message.indexOf(prefix);
    return at < 0 ? QString() : message.mid(at + prefix.size()).trimmed();
}

} // namespace

PlatformError fileNotFound(const QString &path)
{
    return PlatformError(DbErr::FileNotFound,
                         QStringLiteral("Could not find file %1.").arg(quoted(path)));
}

PlatformError notAValidPath(const QString &path, const QString &reason)
{
    // Both texts go into one arg call, which fills the markers together, so a "%2" within the path
    // is not taken for the place of the reason.
    return PlatformError(DbErr::InvalidPath,
                         QStringLiteral("%1 is not a valid path: %2.").arg(quoted(path), reason));
}

PlatformError cannotOpenFile(const QString &path)
{
    return PlatformError(DbErr::CannotOpenFile,
                         QStringLiteral("Cannot open the file %1. It is locked by another program, "
                                        "or you have no permission to read it.")
                             .arg(quoted(path)));
}

PlatformError fileInUse(const QString &path)
{
    return PlatformError(
        DbErr::FileInUse,
        QStringLiteral("Could not use %1; file already in use.").arg(quoted(path)));
}

PlatformError unrecognizedFormat(const QString &path)
{
    return PlatformError(DbErr::UnrecognizedFormat,
                         QStringLiteral("Unrecognized database format %1.").arg(quoted(path)));
}

PlatformError damagedFile(const QString &path)
{
    return PlatformError(
        DbErr::Damaged,
        QStringLiteral("Cannot open database %1. The file is damaged or incomplete.")
            .arg(quoted(path)));
}

PlatformError databaseExists(const QString &path)
{
    return PlatformError(
        DbErr::DatabaseExists,
        QStringLiteral("The file %1 already exists; it was left as it was.").arg(quoted(path)));
}

PlatformError tableExists(const QString &path, const QString &table)
{
    // Shares 3204 with databaseExists; the description tells whether the file or the table was in
    // the way.
    return PlatformError(DbErr::DatabaseExists,
                         QStringLiteral("The database %1 already holds the table %2; it was left "
                                        "as it was.")
                             .arg(quoted(path), quoted(table)));
}

PlatformError cannotCreateFile(const QString &path, const QString &reason)
{
    return PlatformError(
        DbErr::CannotOpenFile,
        QStringLiteral("Cannot create the file %1: %2.").arg(quoted(path), reason));
}

PlatformError logNeedsWritableFolder(const QString &path)
{
    // Has the same number as cannotOpenFile, but the cause lies in the folder and not in the
    // file's own permissions, so the message points there.
    return PlatformError(DbErr::CannotOpenFile,
                         QStringLiteral("Cannot open the file %1 for reading. It uses a "
                                        "write-ahead log, which needs a folder that you can write.")
                             .arg(quoted(path)));
}

PlatformError fileReplaced(const QString &path)
{
    // A write conflict like rowChangedByOthers, but for the whole file: reading the row again does
    // not help, only opening the file again does.
    return PlatformError(DbErr::WriteConflict,
                         QStringLiteral("Cannot save the changes to %1. Another file has taken its "
                                        "place since it was opened; open it again to work on "
                                        "that file.")
                             .arg(quoted(path)));
}

PlatformError rowChangedByOthers(const QString &path, const QString &table, const QString &key,
                                 qint64 keyValue)
{
    // The first arg call fills %1, the second formats the number into %2, and the last fills %3
    // and %4 together.
    return PlatformError(
        DbErr::WriteConflict,
        QStringLiteral("Cannot save the row %1 = %2 of the table %3 in %4: another user changed "
                       "it after it was read here. Read the row again, then make your changes "
                       "again.")
            .arg(quoted(key))
            .arg(keyValue)
            .arg(quoted(table), quoted(path)));
}

PlatformError noCurrentRecord()
{
    return PlatformError(DbErr::NoCurrentRecord, QStringLiteral("No current record."));
}

PlatformError recordDeleted()
{
    return PlatformError(DbErr::RecordDeleted, QStringLiteral("Record is deleted."));
}

PlatformError itemNotFound(const QString &name)
{
    // The name may also be an index written as text: DBEngine::Workspaces(1) gives "Item '1' not
    // found in this collection."
    return PlatformError(DbErr::ItemNotFound,
                         QStringLiteral("Item %1 not found in this collection.").arg(quoted(name)));
}

PlatformError objectClosed()
{
    return PlatformError(DbErr::ObjectClosed, QStringLiteral("Object invalid or no longer set."));
}

PlatformError conversionError(const QString &field)
{
    return PlatformError(
        DbErr::ConversionError,
        QStringLiteral("Data type conversion error in field %1.").arg(quoted(field)));
}

PlatformError readOnlyDatabase(const QString &path)
{
    return PlatformError(
        DbErr::ReadOnly,
        QStringLiteral("Cannot update %1. The database is read-only.").arg(quoted(path)));
}

PlatformError notUpdatable()
{
    // Uses the read-only number although the database itself may be writable; here it is the query
    // whose rows cannot be written.
    return PlatformError(
        DbErr::ReadOnly,
        QStringLiteral("Cannot update. The rows of this query cannot be written."));
}

PlatformError keyNotUpdatable(const QString &field)
{
    return PlatformError(
        DbErr::FieldNotUpdatable,
        QStringLiteral("Field %1 cannot be updated; the engine assigns it.").arg(quoted(field)));
}

PlatformError updateWithoutEdit()
{
    return PlatformError(DbErr::UpdateWithoutEdit,
                         QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
}

PlatformError invalidArgument()
{
    return PlatformError(DbErr::InvalidArgument, QStringLiteral("Invalid argument."));
}

PlatformError fromSqlError(const QSqlError &error, const QString &path, const QString &sql,
                           bool writing)
{
    // A native code that is not a number becomes 0, which matches no case below, so the message
    // text decides.
    const int extended = error.nativeErrorCode().toInt();
    // For example, 517 (a busy snapshot) is 5 + 2 * 256, and its low byte gives 5, Busy.
    const int code = extended & 0xff; // extended codes keep the primary low
    const QString message = error.databaseText();
    // Must come before the switch: ReadOnlyDbMoved is 1032, whose low byte is 8, so it would
    // otherwise be reported as a read-only database. The path is looked up now to tell a file that
    // was replaced from one that is gone.
    if (extended == ReadOnlyDbMoved)
        return FileIdentity::of(path).exists() ? fileReplaced(path) : fileNotFound(path);
    switch (code) {
    case Busy:
    case Locked:
        // The same lock means different things to the user: a failed write gives 3260 for the row,
        // a failed read 3045 for the file.
        if (writing) {
            return PlatformError(DbErr::RowLocked,
                                 QStringLiteral("Could not update %1; currently locked by another "
                                                "connection.")
                                     .arg(quoted(path)));
        }
        return fileInUse(path);
    case ReadOnlyDb:
        return readOnlyDatabase(path);
    case Full:
        return PlatformError(DbErr::DiskFull,
                             QStringLiteral("Not enough space on disk to save the changes to %1.")
                                 .arg(quoted(path)));
    case Corrupt:
    case NotADb:
        return damagedFile(path);
    case CantOpen:
        return cannotOpenFile(path);
    case IoError:
        return PlatformError(DbErr::DiskOrNetworkError,
                             QStringLiteral("Disk or network error on %1.").arg(quoted(path)));
    case NoMemory:
        // Takes its number from the runtime's Err and not from DbErr, and passes no description.
        return PlatformError(Err::OutOfMemory);
    case Constraint:
        // Any constraint that SQLite reports ends here, not just a duplicate key, so its own
        // message is included to tell which rule refused the change.
        return PlatformError(
            DbErr::DuplicateValue,
            QStringLiteral("The changes were refused by a rule of the table: %1.").arg(message));
    default:
        break;
    }
    // SQLite reports a missing table, a missing column and bad syntax under one general code, so
    // from here on only the English wording of its message separates them.
    if (message.startsWith(QLatin1String("no such table:"))) {
        return PlatformError(
            DbErr::TableNotFound,
            QStringLiteral("The table or query %1 does not exist in %2.")
                .arg(quoted(nameAfter(message, QLatin1String("no such table:"))), quoted(path)));
    }
    if (message.startsWith(QLatin1String("no such column:"))) {
        // This message quotes the SQL instead of the file, because the wrong name stands in the
        // query.
        return PlatformError(
            DbErr::UnknownName,
            QStringLiteral("Unknown field name %1 in the query %2.")
                .arg(quoted(nameAfter(message, QLatin1String("no such column:"))), quoted(sql)));
    }
    // SQLite puts the offending word first, as in: near "FORM": syntax error. That phrase is
    // therefore searched anywhere, while the other two open their messages.
    if (message.contains(QLatin1String("syntax error")) ||
        message.startsWith(QLatin1String("incomplete input")) ||
        message.startsWith(QLatin1String("unrecognized token"))) {
        return PlatformError(
            DbErr::SyntaxError,
            QStringLiteral("Syntax error in the query %1: %2.").arg(quoted(sql), message));
    }
    // The last resort keeps SQLite's text; when the driver gave none, the QSqlError's combined
    // text stands in, so that the description still carries what is known.
    return PlatformError(DbErr::EngineError,
                         QStringLiteral("Database error in %1: %2.")
                             .arg(quoted(path), message.isEmpty() ? error.text() : message));
}

} // namespace tw::dao
