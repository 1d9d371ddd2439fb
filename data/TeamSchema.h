#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// The code block table of a team library on a PostgreSQL server. The blocks live in a base
// table; the values a user typed last (the "last parN val" fields and the module name) live in a
// table of each user's own rows, which row-level security keeps to the user who wrote them. A
// view named as the system's table shows each row with the user's own remembered values, or the
// block's stored ones when the user has none, so that every record source and binding stays as
// it is; its triggers send a write of a block's fields to the base table (only when one changed)
// and a write of remembered values to the user's own row. See docs/team-library.md.
namespace TeamSchema {

// The base table of the blocks, the table of remembered values and the counter they share.
inline QString blocksTable()
{
    return QStringLiteral("codeblocks_shared");
}
inline QString rememberedTable()
{
    return QStringLiteral("codeblocks_remembered");
}
inline QString counter()
{
    return QStringLiteral("codeblocks_id_seq");
}
// The column of the remembered values' table that names their user: the server's user name
// (current_user), filled in by its default.
inline QString userColumn()
{
    return QStringLiteral("user_name");
}

// The channel on which the server tells every listener of a committed change (NOTIFY): the
// payload "blocks" when blocks were added, changed or deleted, "values USER" when the user USER
// wrote remembered values.
inline QString changesChannel()
{
    return QStringLiteral("snipvault_changes");
}
inline QString blocksChanged()
{
    return QStringLiteral("blocks");
}
inline QString valuesChanged(const QString &user)
{
    return QStringLiteral("values ") + user;
}

// The statements that make the team schema in a new database, in order, one statement each, as
// the engine runs them (names in lower case, no values).
QStringList statements();

} // namespace TeamSchema

} // namespace tw
