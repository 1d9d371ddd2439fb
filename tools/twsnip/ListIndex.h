#pragma once

#include "data/CodeBlockRows.h"
#include "tools/twsnip/BlockIndex.h"

#include <QString>

#include <functional>

namespace tw::dao {
class Database;
}

namespace tw::snip {

// Hands the Insert Code list of the library at `path` to `visit` in two halves at the same time:
// part 0 read on `database` on the calling thread, part 1 on a connection of its own on a second
// thread (each half in the list's order). Reading a large library is the most a search does, and
// two cores do it in about half the time. When the second connection fails (a server that takes
// no more connections), the caller's reads that half after the first. Raises the engine's error.
void forEachListedTextInTwo(dao::Database &database, const QString &path,
                            const std::function<void(std::size_t part, CodeBlockRows::ListedText &&text)> &visit);

// The Insert Code list as a BlockIndex, read so.
BlockIndex readListIndex(dao::Database &database, const QString &path);

} // namespace tw::snip
