#pragma once

#include <QString>

namespace tw {

// The one setting of the system, the database folder, and how the database file is found in it.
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

// The folder carries its own trailing separator: nothing is inserted.
inline QString databasePath(const QString &folder)
{
    return folder + fileName();
}

} // namespace DatabaseLocation

} // namespace tw
