#pragma once

#include <QString>

namespace tw::dao {

// Looks at a database file before SQLite gets it, so that a missing, foreign, empty or cut-off
// file is reported at once, by name, instead of at the first query (or, for an empty file,
// never: SQLite takes an empty file for a new database). Raises 3024, 3044, 3049, 3051 or 3343.
void checkDatabaseFile(const QString &path);

// A file that grants nobody write access is opened for reading only, also by a user (root)
// whom the permissions would not stop.
bool isMarkedReadOnly(const QString &path);

} // namespace tw::dao
