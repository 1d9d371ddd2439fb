#pragma once

#include <QString>

#include <functional>

namespace tw {

namespace dao {
class Database;
}

// What a creation writes into the new library's table, in the creation's one transaction.
// `reached` is the creation's checkpoint, for a filler that reports its own steps.
using LibraryFiller =
    std::function<void(dao::Database &database, const std::function<void()> &reached)>;

// Creates a code block library at `location`, the library setting's value: a folder (ending in
// the separator) or a PostgreSQL connection URI. The table is made, then `fill` writes its rows,
// complete or not at all; gives what the engine opens (the file's path, or the URI).
//
// A folder: a new database file built under a temporary name beside its place and renamed into
// place only when complete (see createStarterLibrary). An existing file raises 3204, a missing
// folder 76.
//
// A URI: the database is created on the server when it does not exist; one that exists may be
// used when it does not hold the code block table yet. The table and the rows are made in one
// transaction, so that a failure leaves no table; a database that already holds the table raises
// 3204 naming it and is left as it was.
//
// `checkpoint` (for tests) is called with the temporary file's path, or the URI, after the table,
// after each step the filler reports, and (a folder) when the closed file is about to be renamed.
QString createLibrary(const QString &location, const LibraryFiller &fill,
                      const std::function<void(const QString &building)> &checkpoint = {});

} // namespace tw
