#pragma once

#include "platform/database/PostgresUri.h"

#include <QString>

namespace tw {

// The one setting of the system, the library's place (a database folder, or a PostgreSQL
// connection URI), and how the database is found from it.
namespace DatabaseLocation {

inline QString application()
{
    return QStringLiteral("Tarrowind Snipvault");
}
inline QString section()
{
    return QStringLiteral("Settings");
}
// Readers ask for "dbPath", the Options dialog writes "dbpath": the store finds both as one key.
inline QString readKey()
{
    return QStringLiteral("dbPath");
}
inline QString writeKey()
{
    return QStringLiteral("dbpath");
}
// Stored when no folder was ever chosen, and the default of a missing entry.
inline QString notAvailable()
{
    return QStringLiteral("N/A");
}
// The key of the folder in the connect object's and the Options dialog's settings collections.
inline QString settingsItem()
{
    return QStringLiteral("db path");
}

inline QString fileName()
{
    return QStringLiteral("twsnip32.mdb");
}

// True when the setting names a team library on a PostgreSQL server (a connection URI) rather
// than a folder.
inline bool isServer(const QString &setting)
{
    return dao::PostgresUri::isUri(setting);
}

// What the engine opens for the setting: the URI itself, or the file in the folder. The folder
// carries its own trailing separator: nothing is inserted.
inline QString databasePath(const QString &setting)
{
    return isServer(setting) ? setting : setting + fileName();
}

} // namespace DatabaseLocation

} // namespace tw
