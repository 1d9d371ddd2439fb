#pragma once

#include <QString>

namespace tw {

namespace dao {
class Database;
}

// What other programs and users commit to a team library, as the server tells it: a library
// made since its schema announces changes is listened to, and a reader learns at once, without
// reading the library again, whether what it shows may have changed. A folder library (a file
// tells nobody) and a team library made before are not told: isTold() is false and the reader
// looks for changes its own way.
class LibraryChanges
{
public:
    // Starts listening on `database` when it can; raises the engine's error.
    explicit LibraryChanges(dao::Database &database);

    bool isTold() const noexcept { return m_told; }
    // Whether blocks changed, or this user's remembered values, since the last call (or since
    // listening began); another user's values do not show here. True when the connection was
    // replaced meanwhile and changes may have gone unheard.
    bool changed();

private:
    dao::Database &m_database;
    bool m_told = false;
    QString m_ownValues; // the payload of this user's values
};

} // namespace tw
