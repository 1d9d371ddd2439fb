#pragma once

#include <QString>

#include <functional>

namespace tw {

// Creates a starter library at `location`, a folder or a PostgreSQL connection URI (see
// createLibrary): the code block table and the starter blocks, every one listed (env 1). In a
// folder it is a new database file named as the system expects it; gives its path (or the URI).
// The library is built under a temporary name in the same folder and renamed into place only
// when complete, so that a crash leaves no library, never a half-made one; what a killed
// creation left there is removed by the next one (CreationLeftovers). Never overwrites: an
// existing file raises 3204 and stays as it was; a folder that does not exist raises 76. Both
// descriptions name the path. On a server the table and the blocks are made in one transaction,
// in a database that does not hold the table yet (else 3204).
//
// `checkpoint` (for tests) is called with the temporary file's path (or the URI) after each step
// of the build: the table, each block, and (a folder) the closed file just before it is put in
// place.
QString createStarterLibrary(const QString &location,
                             const std::function<void(const QString &building)> &checkpoint = {});

} // namespace tw
