#pragma once

#include "tools/twsnip/BlockIndex.h"

#include <QString>

namespace tw::dao {
class Database;
}

namespace tw::snip {

// The Insert Code list of the library at `path` as a BlockIndex: the first half read on
// `database`, the second at the same time on a connection of its own on a second thread. Reading
// a large library and cutting its templates into words is the most a language server does before
// its first answer, and two cores do it in about half the time. Raises the engine's error.
BlockIndex readListIndex(dao::Database &database, const QString &path);

} // namespace tw::snip
