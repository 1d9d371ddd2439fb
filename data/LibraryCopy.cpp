/*
 * Copies a library row by row from one open database to another. copyLibrary opens the source,
 * lets createLibrary make the target and runs copyBlocks inside its callback; copyBlocks carries
 * the fields over as the engine's own values, without going through a CodeBlock, and reports
 * progress after each row.
 */
#include "data/LibraryCopy.h"

#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "data/LibraryCreation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/PlatformError.h"

#include <QStringList>

namespace tw {

namespace {

// Every field of the table, the key first.
QStringList tableFields()
{
    QStringList fields{CodeBlocksTable::idCode(), CodeBlocksTable::description(),
                       CodeBlocksTable::code(), CodeBlocksTable::env(), CodeBlocksTable::fields()};
    for (int n = 1; n <= CodeBlocksTable::ParameterCount; ++n)
        fields << CodeBlocksTable::par(n) << CodeBlocksTable::lastParVal(n);
    fields << CodeBlocksTable::moduleName();
    return fields;
}

// Reads the key and description from the current row of `rows`, so it has to be called before the
// source moves on. The last two texts go in through one arg() call: a description that contains
// "%3" is then kept as it is and not filled with the error text.
PlatformError aboutRow(const PlatformError &error, dao::Recordset &rows)
{
    return PlatformError(
        error.number(),
        QStringLiteral("Cannot copy the code block %1 '%2': %3")
            .arg(rows.Collect(CodeBlocksTable::idCode()).toLong())
            .arg(rows.Collect(CodeBlocksTable::description()).joinText(), error.description()));
}

} // namespace

void copyBlocks(dao::Database &from, dao::Database &to, const CopyProgress &progress)
{
    const QStringList fields = tableFields();
    const std::shared_ptr<dao::Recordset> source =
        from.OpenRecordset(CodeBlockSources::wholeTable());
    const std::shared_ptr<dao::Recordset> target = to.OpenRecordset(CodeBlockSources::wholeTable());
    const qint64 total = source->RecordCount();
    qint64 done = 0;
    if (total > 0) {
        source->MoveFirst();
        while (!source->Eof()) {
            try {
                target->AddNew();
                for (const QString &field : fields)
                    target->setCollect(field, source->Collect(field));
                target->Update();
            } catch (const PlatformError &error) {
                // The half-filled new row is dropped before the error leaves. Progress is told
                // outside the try, so an exception from the callback is not reported as a failure
                // of the row.
                target->CancelUpdate();
                throw aboutRow(error, *source);
            }
            if (progress)
                progress(++done, total);
            source->MoveNext();
        }
    }
    target->Close();
    source->Close();
}

QString copyLibrary(const QString &from, const QString &to, const CopyProgress &progress)
{
    // The source is opened first: if that raises, createLibrary has not been called and nothing is
    // made at `to`.
    const std::shared_ptr<dao::Database> source =
        dao::DBEngine::Workspaces(0).OpenDatabase(DatabaseLocation::databasePath(from));
    try {
        const QString made =
            createLibrary(to, [&](dao::Database &target, const std::function<void()> &) {
                copyBlocks(*source, target, progress);
            });
        source->Close();
        return made;
    } catch (...) {
        // Closes the source on failure too, then passes the same exception on unchanged.
        source->Close();
        throw;
    }
}

} // namespace tw
