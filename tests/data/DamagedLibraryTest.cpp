// SQLite only: a damaged page is a fault of a library file.
#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Recordset.h"
#include "support/DatabaseFixtures.h"
#include "support/ErrorMatchers.h"
#include "support/TestEnvironment.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

using namespace tw;
using tw::test::DamagedPart;

namespace {

constexpr int kBlocks = 3013;

// Every row as the Insert Code dialog reads it: the count, then each row's name and key.
int readWholeList(dao::Database &db, const QString &source)
{
    const auto rs = db.OpenRecordset(source);
    int read = 0;
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->Eof()) {
            rs->Collect(CodeBlocksTable::description());
            rs->Collect(CodeBlocksTable::idCode());
            ++read;
            rs->MoveNext();
        }
    }
    rs->Close();
    return read;
}

// A key whose row lies on the damaged table page: its own lookup fails (SQLite itself says so)
// or, on a misplaced page, finds nothing.
int keyOnTheDamagedPage(const QString &path)
{
    int found = 0;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        for (int key = 1; key <= kBlocks && found == 0; ++key) {
            if (!query.exec(QStringLiteral("SELECT code FROM CodeBlocks WHERE \"id code\" = %1")
                                .arg(key)) ||
                !query.next())
                found = key;
        }
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

void readTheInsertCodeList(const QString &path)
{
    CodeBlockRows::listEntries(*dao::DBEngine::Workspaces(0).OpenDatabase(path));
}

void readThroughTheEditor(const QString &path)
{
    dao::DataControlModel editor;
    editor.setDatabaseName(path);
    editor.setRecordSource(CodeBlockSources::editor());
    editor.refresh();
    readWholeList(*editor.database(), CodeBlockSources::editor());
}

// The Insert Code list's query at the row of the damaged page (moving reads no values).
std::shared_ptr<dao::Recordset> atTheRowOnTheDamagedPage(const QString &path)
{
    const int key = keyOnTheDamagedPage(path);
    EXPECT_NE(key, 0);
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(
        CodeBlockSources::insertCodeList());
    rs->MoveFirst();
    while (rs->Collect(CodeBlocksTable::idCode()).toLong() != key)
        rs->MoveNext();
    return rs;
}

// The row read again, as the dialogs read the row they are about to show.
void rereadTheRowOnTheDamagedPage(const QString &path)
{
    const auto rs = atTheRowOnTheDamagedPage(path);
    rs->rereadCurrent();
    rs->Collect(CodeBlocksTable::code());
}

// The row saved, as the parameters dialog saves the values last used.
void saveTheRowOnTheDamagedPage(const QString &path)
{
    const auto rs = atTheRowOnTheDamagedPage(path);
    rs->setCollect(CodeBlocksTable::lastParVal(1), Variant("late"));
    rs->Update();
}

// The error prompt's Retry after the list failed: the same recordset reads on from the row
// that failed, and must fail the same way instead of calling the rows it missed deleted.
void readTheListAgainOnRetry(const QString &path)
{
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(
        CodeBlockSources::insertCodeList());
    const auto readOn = [&] {
        while (!rs->Eof()) {
            rs->Collect(CodeBlocksTable::description());
            rs->MoveNext();
        }
    };
    rs->MoveFirst();
    const auto first = test::errorOf(readOn);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->number(), 3049);
    readOn();
}

struct DamageCase
{
    const char *name;
    DamagedPart part;
    // Reads the damaged library the way one part of the system does.
    std::function<void(const QString &path)> read;
};

const DamageCase kCases[] = {
    {"index_page_insert_code_list", DamagedPart::Index, readTheInsertCodeList},
    {"table_page_insert_code_list", DamagedPart::Table, readTheInsertCodeList},
    {"misplaced_table_page_insert_code_list", DamagedPart::MisplacedTable, readTheInsertCodeList},
    {"table_page_insert_code_list_retried", DamagedPart::Table, readTheListAgainOnRetry},
    {"table_page_record_read", DamagedPart::Table, rereadTheRowOnTheDamagedPage},
    {"misplaced_table_page_record_read", DamagedPart::MisplacedTable, rereadTheRowOnTheDamagedPage},
    {"index_page_editor", DamagedPart::Index, readThroughTheEditor},
    {"table_page_editor", DamagedPart::Table, readThroughTheEditor},
    {"misplaced_table_page_editor", DamagedPart::MisplacedTable, readThroughTheEditor},
    {"table_page_parameters", DamagedPart::Table,
     [](const QString &path) {
         const int key = keyOnTheDamagedPage(path);
         ASSERT_NE(key, 0);
         dao::DataControlModel parameters;
         parameters.setDatabaseName(path);
         parameters.setRecordSource(CodeBlockSources::parameters(key));
         parameters.refresh();
         parameters.recordset()->Collect(CodeBlocksTable::code());
     }},
    {"misplaced_table_page_write", DamagedPart::MisplacedTable, saveTheRowOnTheDamagedPage},
    {"index_page_write", DamagedPart::Index,
     [](const QString &path) {
         // A new block must enter the damaged index too.
         const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(
             QStringLiteral("select * from [codeblocks] where [id code] = 1"));
         rs->AddNew();
         rs->setCollect(CodeBlocksTable::env(), Variant(std::int16_t(1)));
         rs->setCollect(CodeBlocksTable::description(), Variant("late"));
         rs->Update();
         readWholeList(*dao::DBEngine::Workspaces(0).OpenDatabase(path),
                       CodeBlockSources::insertCodeList());
     }},
};

class DamagedLibrary : public testing::TestWithParam<DamageCase>
{
};

} // namespace

// One damaged page never makes a smaller library: whoever reads it is told that the file is
// damaged, and which file, instead of getting the rows before the damage or "Record is deleted".
TEST_P(DamagedLibrary, IsReportedAsDamagedByName)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/twsnip32.mdb");
    test::createLargeLibrary(path, kBlocks);
    ASSERT_NE(test::damageOnePage(path, GetParam().part), 0);

    const auto error = test::errorOf([&] { GetParam().read(path); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3049) << error->description().toStdString();
    EXPECT_EQ(
        error->description(),
        QStringLiteral("Cannot open database '%1'. The file is damaged or incomplete.").arg(path));
}

INSTANTIATE_TEST_SUITE_P(OnePage, DamagedLibrary, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase> &param) {
                             return std::string(param.param.name);
                         });

// The same library undamaged reads whole, so that the cases above show the damage only.
TEST(DamagedLibrary, TheUndamagedLibraryReadsEveryBlock)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/twsnip32.mdb");
    test::createLargeLibrary(path, kBlocks);
    EXPECT_EQ(CodeBlockRows::listEntries(*dao::DBEngine::Workspaces(0).OpenDatabase(path)).size(),
              std::size_t(kBlocks));
}
