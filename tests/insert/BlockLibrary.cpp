/*
 * Creates a code block library file for tests and writes and reads its rows through the DAO
 * classes. The object keeps only the folder: each operation opens the database, does its work and
 * closes it again, so a read sees what the file holds and not a cached row.
 */
#include "BlockLibrary.h"

#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "support/DatabaseFixtures.h"

namespace tw::test {

std::array<Variant, 8> Block::nulls()
{
    std::array<Variant, 8> values;
    values.fill(Variant::null());
    return values;
}

BlockLibrary::BlockLibrary(QString folder) : m_folder(std::move(folder))
{
    createLibraryFile(path());
    // Has to follow the creation of the file, and clears any rows that came with it.
    execute(QStringLiteral("DELETE FROM CodeBlocks"));
}

QString BlockLibrary::path() const
{
    return DatabaseLocation::databasePath(m_folder);
}

void BlockLibrary::execute(const QString &sql) const
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path());
    db->Execute(sql);
    db->Close();
}

std::int32_t BlockLibrary::add(const Block &block) const
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path());
    {
        // The inner scope releases the recordset before the key is queried on the same connection.
        const auto rs = db->OpenRecordset(QStringLiteral("select * from [codeblocks]"));
        rs->AddNew();
        rs->setCollect(CodeBlocksTable::description(), Variant(block.description));
        rs->setCollect(CodeBlocksTable::code(), block.code);
        rs->setCollect(CodeBlocksTable::env(), Variant(block.env));
        // Field names count from 1 and the arrays from 0, so par1 comes from pars[0] and par8 from
        // pars[7].
        for (int n = 1; n <= CodeBlocksTable::ParameterCount; ++n) {
            rs->setCollect(CodeBlocksTable::par(n), block.pars[std::size_t(n - 1)]);
            rs->setCollect(CodeBlocksTable::lastParVal(n), block.lastVals[std::size_t(n - 1)]);
        }
        rs->setCollect(CodeBlocksTable::moduleName(), block.moduleName);
        rs->Update();
        rs->Close();
    }
    // The new row is taken to have the highest key, so this must run after Update and with no
    // other writer adding rows in between.
    const auto last =
        db->OpenRecordset(QStringLiteral("select max([id code]) as id from codeblocks"));
    const std::int32_t id = last->Collect(QStringLiteral("id")).toLong();
    last->Close();
    db->Close();
    return id;
}

Variant BlockLibrary::field(std::int32_t idCode, const QString &name) const
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path());
    const auto rs = db->OpenRecordset(
        QStringLiteral("select * from [codeblocks] where [id code] = %1").arg(idCode));
    // The value is taken while the recordset is still open on the row, so that it can be returned
    // after both are closed.
    Variant value = rs->Collect(name);
    rs->Close();
    db->Close();
    return value;
}

} // namespace tw::test
