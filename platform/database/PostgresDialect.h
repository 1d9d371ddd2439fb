#pragma once

#include <QString>

namespace tw::dao {

// SQL as the system writes it (for SQLite, and in the engine's own statements), in the dialect
// of PostgreSQL. The one mapping of names: SQLite finds table and field names without regard to
// case, quoted or not; PostgreSQL folds only unquoted names to lower case. So every name lives on
// the server in lower case, and every quoted or [bracketed] name is sent in lower case.
namespace PostgresDialect {

// Rewrites `sql`: [bracketed], "quoted" and `quoted` names in lower case and double quotes; a
// counter key (INTEGER PRIMARY KEY [AUTOINCREMENT]) as an identity column; a yes/no column's
// numeric default as true or false; "name COLLATE NOCASE" as lower(name). Literals, comments and
// everything else are kept as written.
QString translate(const QString &sql);

// The name of a table or field as the server holds it.
QString serverName(const QString &name);

} // namespace PostgresDialect

} // namespace tw::dao
