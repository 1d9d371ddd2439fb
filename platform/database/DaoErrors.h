#pragma once

#include "platform/runtime/PlatformError.h"

#include <QString>

class QSqlError;

namespace tw::dao {

// Error numbers of the database engine, in the family the system's error prompts show.
namespace DbErr {
inline constexpr int EngineError = 3000;
inline constexpr int InvalidArgument = 3001;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateValue = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int DiskFull = 3026;
inline constexpr int ReadOnly = 3027;
inline constexpr int DiskOrNetworkError = 3043;
inline constexpr int InvalidPath = 3044;
inline constexpr int FileInUse = 3045;
inline constexpr int Damaged = 3049;
inline constexpr int CannotOpenFile = 3051;
inline constexpr int UnknownName = 3061;
inline constexpr int SyntaxError = 3075;
inline constexpr int TableNotFound = 3078;
inline constexpr int FieldNotUpdatable = 3164;
inline constexpr int RecordDeleted = 3167;
inline constexpr int WriteConflict = 3197;
inline constexpr int DatabaseExists = 3204;
inline constexpr int RowLocked = 3260;
inline constexpr int ItemNotFound = 3265;
inline constexpr int UnrecognizedFormat = 3343;
inline constexpr int ObjectClosed = 3420;
inline constexpr int ConversionError = 3421;
} // namespace DbErr

// Errors about the database file itself; every description names the file.
PlatformError fileNotFound(const QString &path);
PlatformError notAValidPath(const QString &path, const QString &reason);
PlatformError cannotOpenFile(const QString &path);
PlatformError fileInUse(const QString &path);
PlatformError unrecognizedFormat(const QString &path);
PlatformError damagedFile(const QString &path);
PlatformError databaseExists(const QString &path);
// A database (a server's, which exists apart from its tables) that already holds `table`.
PlatformError tableExists(const QString &path, const QString &table);
PlatformError cannotCreateFile(const QString &path, const QString &reason);
PlatformError logNeedsWritableFolder(const QString &path);
PlatformError fileReplaced(const QString &path);
// A row that another connection changed after it was read here: the save would undo that change.
PlatformError rowChangedByOthers(const QString &path, const QString &table, const QString &key,
                                 qint64 keyValue);

// Errors of the objects.
PlatformError noCurrentRecord();
PlatformError recordDeleted();
PlatformError itemNotFound(const QString &name);
PlatformError objectClosed();
PlatformError conversionError(const QString &field);
PlatformError readOnlyDatabase(const QString &path);
PlatformError notUpdatable();
PlatformError keyNotUpdatable(const QString &field);
PlatformError updateWithoutEdit();
PlatformError invalidArgument();

// Maps an error that the SQLite driver reported while running `sql` on the file `path`.
// `writing` tells a failed row write (locked row, read-only file, full disk) from a failed read.
PlatformError fromSqlError(const QSqlError &error, const QString &path, const QString &sql,
                           bool writing);

} // namespace tw::dao
