/*
 * Subscribes to a server library's notifications and sorts what arrives. The constructor leaves
 * m_told false unless the database is on a server, its schema has the trigger function and
 * listen() succeeds; changed() then compares the payloads heard with the few that concern this
 * reader.
 */
#include "data/LibraryChanges.h"

#include "data/DatabaseLocation.h"
#include "data/TeamSchema.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"

#include <memory>

namespace tw {

namespace {

// The first field of the one row of `sql`.
Variant valueOf(dao::Database &database, const QString &sql)
{
    const std::shared_ptr<dao::Recordset> rows = database.OpenRecordset(sql);
    rows->MoveFirst();
    // The field is fetched by name, so each query passed in has to call its result "value".
    const Variant value = rows->Collect(QStringLiteral("value"));
    rows->Close();
    return value;
}

} // namespace

LibraryChanges::LibraryChanges(dao::Database &database) : m_database(database)
{
    if (!DatabaseLocation::isServer(database.Name()))
        return;
    // The schema announces its changes when it has the function its triggers run.
    const bool announces =
        valueOf(database, QStringLiteral("SELECT count(*) AS value FROM pg_proc WHERE proname = "
                                         "'codeblocks_changed'"))
            .toLong() > 0;
    if (!announces || !database.listen(TeamSchema::changesChannel()))
        return;
    // The server's current_user is asked, since the role of this connection can differ from the
    // name in the setting or on the machine.
    m_ownValues = TeamSchema::valuesChanged(
        valueOf(database, QStringLiteral("SELECT current_user AS value")).toText());
    m_told = true;
}

bool LibraryChanges::changed()
{
    bool changed = false;
    for (const QString &payload : m_database.heard()) {
        changed = changed || payload.isEmpty() || payload == TeamSchema::blocksChanged() ||
                  payload == m_ownValues;
    }
    return changed;
}

} // namespace tw
