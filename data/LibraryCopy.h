#pragma once

#include <QString>

#include <functional>

namespace tw {

namespace dao {
class Database;
}

// Told after each row of a copy: how many rows are in, of how many.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Adds every row of the code block table of `from` to the table of `to`, in key order, each
// field as `from` holds it (Null kept apart from "") and the key too, so that what names a block
// by its key (remembered values, slots) finds it in the copy; rows added to `to` later get keys
// above them. Meant for a new table, within a transaction on `to`. An error on a row raises
// with its number and the row's key and description before its own description.
void copyBlocks(dao::Database &from, dao::Database &to, const CopyProgress &progress = {});

// Copies the library at the setting `from` (a folder or a PostgreSQL URI) into a new library at
// the setting `to`, made as createLibrary makes one (a new file or a database without the
// table, else 3204; complete or not at all), holding `from`'s rows only. Gives what the engine
// opens at `to`.
QString copyLibrary(const QString &from, const QString &to, const CopyProgress &progress = {});

} // namespace tw
