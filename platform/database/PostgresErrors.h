#pragma once

#include "platform/runtime/PlatformError.h"

#include <QString>

class QSqlError;

namespace tw::dao {

struct PostgresUri;

// Maps what the PostgreSQL driver reported (by its SQLSTATE) while running `sql` on the database
// `uri` onto the engine's numbers. `writing` tells a refused write from a refused read.
PlatformError fromPostgresError(const QSqlError &error, const QString &uri,
                                const PostgresUri &parts, const QString &sql, bool writing);

// Why a connection could not be made: the server unreachable (3043, naming it, with libpq's
// reason), no such database (3024), or the server refused the role (3051).
PlatformError connectionRefused(const QSqlError &error, const QString &uri,
                                const PostgresUri &parts);

// True when the driver's error means that the session is gone: no SQLSTATE (libpq lost the
// server before it answered), a connection failure (class 08) or the server shutting down.
bool isConnectionLost(const QSqlError &error);

// A session found gone could not be made again (3043, naming the server, with libpq's reason).
PlatformError reconnectFailed(const QSqlError &error, const QString &uri, const PostgresUri &parts);

// Text with U+0000 in the field `field`: PostgreSQL holds no such character (3421).
PlatformError nulCharacter(const QString &field);

} // namespace tw::dao
