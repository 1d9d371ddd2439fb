/*
 * Checks what a recordset opened from SQL text does when it is read, moved through, edited, added
 * to or refused, with the same expectations on both backends except for texts holding U+0000. The
 * fixture builds a table of five blocks through a helper library and opens that database a second
 * time through the engine. Tests act through the engine's recordsets and mostly confirm saved data
 * through the helper or a freshly opened database, so a value merely held by the recordset cannot
 * pass as stored. Failures are compared by error number, and by full message where the wording
 * matters.
 */
#include "platform/database/Recordset.h"
#include "platform/database/DBEngine.h"
#include "support/BackendLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tw;
using tw::test::Backend;
using tw::test::errorNumberOf;

namespace {

// Every case runs on both backends: a SQLite file and a database on the private PostgreSQL
// cluster.
class RecordsetTest : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(5);
        // Block 3 leaves the env = 1 selection, so those queries give keys 1, 2, 4 and 5. The gap
        // shows whether a test follows the selected rows or just counts keys.
        lib.run({QStringLiteral("UPDATE CodeBlocks SET env = 0 WHERE \"id code\" = 3")});
        db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    }

    // Reads through the helper library and not through db, so it sees what reached the database.
    QVariant stored(const QString &sql) const { return lib.scalar(sql); }
    // The descriptions of the table in key order, joined by '|'.
    QString descriptions() const
    {
        QStringList texts;
        for (const QVariant &value :
             lib.column(QStringLiteral("SELECT description FROM CodeBlocks ORDER BY \"id code\"")))
            texts << value.toString();
        return texts.join(QLatin1Char('|'));
    }

    test::TestEnvironment env;
    // Built from env, so it must stay declared after it. Members are destroyed in reverse order,
    // so db is released before the library it was opened from.
    test::BackendLibrary lib{GetParam(), env};
    std::shared_ptr<dao::Database> db;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, RecordsetTest,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         test::BackendCaseName());

// The Insert Code list's loop, with the record source as the system writes it.
TEST_P(RecordsetTest, ReadsEveryRowOfABracketedSourceWithoutRegardToCase)
{
    const auto rs = db->OpenRecordset(QStringLiteral("select * from [codeblocks] where [env]=1"));
    // Before the walk only a count above zero is asked for; the exact 4 is checked once the loop
    // has reached the end. The assertion also guards MoveFirst, which raises 3021 on an empty
    // recordset.
    ASSERT_GT(rs->RecordCount(), 0);
    rs->MoveFirst();
    QStringList seen;
    while (!rs->Eof()) {
        // The names are spelled in another case than the table's own "description" and "id code",
        // so the lookup must ignore case.
        seen << rs->Collect(QStringLiteral("Description")).toText() + QLatin1Char('=') +
                    rs->Collect(QStringLiteral("ID CODE")).toText();
        EXPECT_EQ(rs->Fields(QStringLiteral("description")).Value(),
                  rs->Collect(QStringLiteral("DESCRIPTION")));
        rs->MoveNext();
    }
    EXPECT_EQ(seen, QStringList({QStringLiteral("Block 1=1"), QStringLiteral("Block 2=2"),
                                 QStringLiteral("Block 4=4"), QStringLiteral("Block 5=5")}));
    EXPECT_EQ(rs->RecordCount(), 4);
    // After the last row there is no current row, so both a further move and a read raise 3021
    // instead of staying on row 5.
    EXPECT_EQ(errorNumberOf([&] { rs->MoveNext(); }), 3021);
    EXPECT_EQ(errorNumberOf([&] { rs->Collect(QStringLiteral("description")); }), 3021);
}

TEST_P(RecordsetTest, ValuesReadWithTheTypesTheTableDeclares)
{
    const auto rs =
        db->OpenRecordset(QStringLiteral("select * from [codeblocks] where [id code] = 2"));
    // The expected values carry the declared widths: 32 bits for the key, 16 for env, and a
    // boolean for fields, which both backends must deliver alike.
    EXPECT_EQ(rs->Collect(QStringLiteral("id code")), Variant(std::int32_t(2)));
    EXPECT_EQ(rs->Collect(QStringLiteral("env")), Variant(std::int16_t(1)));
    EXPECT_EQ(rs->Collect(QStringLiteral("fields")), Variant(true));
    EXPECT_EQ(rs->Collect(QStringLiteral("par1")), Variant("p"));
    // An unset field reads as null, not as an empty text.
    EXPECT_TRUE(rs->Collect(QStringLiteral("par2")).isNull());
    EXPECT_TRUE(rs->Fields(QStringLiteral("Module Name")).Value().isNull());
}

TEST_P(RecordsetTest, AKeyThatSelectsNoRowGivesAnEmptyRecordset)
{
    const auto rs =
        db->OpenRecordset(QStringLiteral("select * from [codeblocks] where [id code] = 99"));
    EXPECT_EQ(rs->RecordCount(), 0);
    // With no rows both ends are true at once. Stepping back from the first row of a filled
    // recordset sets only Bof, as MovesAndPositions shows.
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(errorNumberOf([&] { rs->MoveFirst(); }), 3021);
    EXPECT_EQ(errorNumberOf([&] { rs->Collect(QStringLiteral("par1")); }), 3021);
}

TEST_P(RecordsetTest, QueryAndNameErrors)
{
    struct Case
    {
        const char *source;
        const char *field; // read after opening, when not null
        int number;
    };
    // The first three fail while opening, as nothing is read afterwards. The last two open well
    // and fail on the read: the table does have a field code, but the query selects only
    // description, so names are looked up among the selected columns.
    const Case cases[] = {
        {"select * from [nosuch] where [env]=1", nullptr, 3078},
        {"select * from [codeblocks] where [nosuch]=1", nullptr, 3061},
        {"select * from", nullptr, 3075},
        {"select * from [codeblocks] where env=1", "par9", 3265},
        {"select description from [codeblocks]", "code", 3265},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(errorNumberOf([&] {
                      const auto rs = db->OpenRecordset(QString::fromUtf8(c.source));
                      if (c.field)
                          rs->Collect(QString::fromUtf8(c.field));
                  }),
                  c.number);
    }
}

TEST_P(RecordsetTest, ATableWithoutOneOfTheFieldsOpensAndNamesTheMissingField)
{
    const auto old = dao::DBEngine::Workspaces(0).OpenDatabase(lib.emptyDatabase("old.mdb"));
    // This table has par1 but no par2 or par3. The insert leaves par1 unset, so the two reads
    // below tell a field without a value (null) from a field that does not exist (3265).
    old->Execute(QStringLiteral("CREATE TABLE CodeBlocks (\"id code\" INTEGER PRIMARY KEY, "
                                "description TEXT, env SMALLINT, par1 TEXT)"));
    old->Execute(QStringLiteral("INSERT INTO CodeBlocks (description, env) VALUES ('x', 1)"));
    const auto rs = old->OpenRecordset(QStringLiteral("select * from [codeblocks] where env=1"));
    EXPECT_TRUE(rs->Collect(QStringLiteral("par1")).isNull());
    const auto error = test::errorOf([&] { rs->Collect(QStringLiteral("par3")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3265);
    EXPECT_EQ(error->description(), QStringLiteral("Item 'par3' not found in this collection."));
}

// A value written into the current row is saved with the row: by Update, by leaving the row,
// or by closing the recordset; CancelUpdate drops it.
TEST_P(RecordsetTest, AWrittenValueIsSavedWithTheRow)
{
    // Opening puts the recordset on its first row, so the writes below fall on blocks 1, 2, 4 and
    // 5 in turn.
    const auto rs = db->OpenRecordset(QStringLiteral("select * from [codeblocks] where env=1"));
    rs->setCollect(QStringLiteral("Description"), Variant("by move"));
    // Writing a value starts the edit by itself, with no separate call. The mode is 1 while
    // editing, 2 while adding (see NewRowsGetTheNextCounterKey) and 0 when nothing is pending.
    EXPECT_EQ(rs->EditMode(), 1);
    // The pending value can be read back before it is saved.
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("by move"));
    rs->MoveNext();
    rs->Fields(QStringLiteral("description")).setValue(Variant("by update"));
    rs->Update();
    // Update stays on the saved row, so this move leads from block 2 to block 4.
    rs->MoveNext();
    rs->setCollect(QStringLiteral("description"), Variant("cancelled"));
    rs->CancelUpdate();
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 4"));
    rs->MoveNext();
    rs->setCollect(QStringLiteral("description"), Variant("by close"));
    rs->Close();

    EXPECT_EQ(descriptions(), QStringLiteral("by move|by update|Block 3|Block 4|by close"));
}

TEST_P(RecordsetTest, NewRowsGetTheNextCounterKey)
{
    const auto rs = db->OpenRecordset(QStringLiteral("select * from [codeblocks] where env=1"));
    rs->AddNew();
    EXPECT_EQ(rs->EditMode(), 2);
    // Fields of a row being added start as null, not with the values of the row that was current.
    EXPECT_TRUE(rs->Collect(QStringLiteral("description")).isNull());
    rs->setCollect(QStringLiteral("description"), Variant("new"));
    // A 32-bit number is accepted for the 16-bit env because the value fits, while the text "one"
    // below cannot become a number and raises 3421.
    rs->setCollect(QStringLiteral("env"), Variant(std::int32_t(1)));
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->MoveLast();
    // The counter follows the whole table, not the selection: keys 1 to 5 are in use, block 3
    // included, so the new row gets 6.
    EXPECT_EQ(rs->Collect(QStringLiteral("id code")), Variant(std::int32_t(6)));
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("new"));
    // Once the row is saved its key can no longer be written.
    EXPECT_EQ(
        errorNumberOf([&] { rs->setCollect(QStringLiteral("id code"), Variant(std::int32_t(9))); }),
        3164);
    EXPECT_EQ(errorNumberOf([&] { rs->setCollect(QStringLiteral("env"), Variant("one")); }), 3421);
}

// Descriptions and templates come back exactly as they were stored.
TEST_P(RecordsetTest, TextsRoundTripExactly)
{
    // Two characters are replaced by two, so the length stays 32767 and the line break sits at
    // positions 100 and 101.
    const QString longest =
        QString(32767, QLatin1Char('x')).replace(100, 2, QStringLiteral("\r\n"));
    const QString texts[] = {
        QStringLiteral("It's \"quoted\" ''twice''"),
        QStringLiteral("[codeblocks] ]] [id code] = 1; DROP TABLE CodeBlocks --"),
        QStringLiteral("Grüße – 日本語 – 😀"),
        QStringLiteral("@tab\t<#1#>\r\nnext"),
        longest,
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const auto rs =
            db->OpenRecordset(QStringLiteral("select * from [codeblocks] where [id code] = 1"));
        rs->setCollect(QStringLiteral("code"), Variant(text));
        rs->setCollect(QStringLiteral("description"), Variant(text));
        rs->Update();
        rs->Close();
        // A second opening of the database reads the row anew, so the comparison does not rest on
        // what rs held.
        const auto again =
            dao::DBEngine::Workspaces(0)
                .OpenDatabase(lib.name())
                ->OpenRecordset(QStringLiteral("select * from [codeblocks] where [id code] = 1"));
        const QString code = again->Collect(QStringLiteral("code")).toText();
        EXPECT_EQ(code.size(), text.size());
        EXPECT_EQ(code, text);
        EXPECT_EQ(again->Collect(QStringLiteral("description")).toText(), text);
    }
    // The text containing DROP TABLE was stored as plain data: the table still exists with its
    // five rows.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM CodeBlocks")).toInt(), 5);
}

TEST_P(RecordsetTest, RowsOfAQueryOverSeveralRowsAreReadOnly)
{
    const auto rs = db->OpenRecordset(
        QStringLiteral("select env, count(*) as n from codeblocks group by env order by env"));
    EXPECT_EQ(rs->RecordCount(), 2);
    // Ordering by env puts the group of env 0 first, and it holds only block 3, so n is 1. The
    // group of env 1 would give 4.
    EXPECT_EQ(rs->Collect(QStringLiteral("N")).toLong(), 1);
    EXPECT_FALSE(rs->isUpdatable());
    // The write itself is refused, before any Update.
    EXPECT_EQ(errorNumberOf([&] { rs->setCollect(QStringLiteral("n"), Variant(std::int32_t(2))); }),
              3027);
}

TEST_P(RecordsetTest, MovesAndPositions)
{
    const auto rs = db->OpenRecordset(QStringLiteral("select * from [codeblocks] where env=1"));
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    rs->MoveLast();
    EXPECT_EQ(rs->Collect(QStringLiteral("id code")).toLong(), 5);
    rs->MovePrevious();
    EXPECT_EQ(rs->Collect(QStringLiteral("id code")).toLong(), 4);
    rs->MoveFirst();
    // A step back from the first row is allowed once and lands before it, at position -1. Another
    // step back raises 3021, and MoveNext returns to the first row.
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_EQ(errorNumberOf([&] { rs->MovePrevious(); }), 3021);
    rs->MoveNext();
    EXPECT_EQ(rs->Collect(QStringLiteral("id code")).toLong(), 1);
}

// The list in description order without regard to case, rows of the same description in key
// order: the same on both backends.
TEST_P(RecordsetTest, AListInDescriptionOrderWithoutRegardToCase)
{
    // Keys 2 and 5 become Alpha and alpha, keys 1 and 4 beta and Beta. An order by character code
    // would put both capitals first; here the key decides between equal names, giving 2, 5, 1, 4.
    lib.run({QStringLiteral("UPDATE CodeBlocks SET description = 'beta' WHERE \"id code\" = 1"),
             QStringLiteral("UPDATE CodeBlocks SET description = 'Alpha' WHERE \"id code\" = 2"),
             QStringLiteral("UPDATE CodeBlocks SET description = 'Beta' WHERE \"id code\" = 4"),
             QStringLiteral("UPDATE CodeBlocks SET description = 'alpha' WHERE \"id code\" = 5")});
    const auto rs =
        db->OpenRecordset(QStringLiteral("select * from [codeblocks] where [env]=1 order by "
                                         "[description] collate nocase, [id code]"));
    QStringList seen;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        seen << rs->Collect(QStringLiteral("description")).toText();
    EXPECT_EQ(seen, QStringList({QStringLiteral("Alpha"), QStringLiteral("alpha"),
                                 QStringLiteral("beta"), QStringLiteral("Beta")}));
}

// Rows of a long scan are read in blocks; a row deleted meanwhile says so instead of showing
// another row's values.
TEST_P(RecordsetTest, ARowDeletedByAnotherConnectionIsReportedAsDeleted)
{
    const auto rs = db->OpenRecordset(QStringLiteral("select * from [codeblocks] where env=1"));
    lib.run({QStringLiteral("DELETE FROM CodeBlocks WHERE \"id code\" = 2")});
    // The deleted row keeps its place in the walk: moving onto it succeeds, reading it raises
    // 3167, and the next move goes on to block 4.
    rs->MoveNext();
    EXPECT_EQ(errorNumberOf([&] { rs->Collect(QStringLiteral("description")); }), 3167);
    rs->MoveNext();
    EXPECT_EQ(rs->Collect(QStringLiteral("description")), Variant("Block 4"));
}

// SQLite keeps U+0000 inside a text; PostgreSQL cannot store it, and the save is refused naming
// the field and the row rather than cutting or changing the text.
TEST_P(RecordsetTest, ATextWithANulCharacterIsKeptOrRefusedNamingTheField)
{
    // The length is given because the text would otherwise end at its first U+0000: 3 + 1 + 6 + 1
    // = 11 characters, the closing one included.
    const QString text = QString::fromUtf16(u"nul\0inside\0", 11);
    const auto rs =
        db->OpenRecordset(QStringLiteral("select * from [codeblocks] where [id code] = 1"));
    if (GetParam() == Backend::Sqlite) {
        rs->setCollect(QStringLiteral("code"), Variant(text));
        rs->Update();
        const auto again =
            dao::DBEngine::Workspaces(0)
                .OpenDatabase(lib.name())
                ->OpenRecordset(QStringLiteral("select * from [codeblocks] where [id code] = 1"));
        EXPECT_EQ(again->Collect(QStringLiteral("code")).toText(), text);
        return;
    }
    // On PostgreSQL the write into the field already fails, without waiting for Update. The
    // message uses the table's spelling 'code', although 'Code' was asked for.
    const auto error =
        test::errorOf([&] { rs->setCollect(QStringLiteral("Code"), Variant(text)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 3421);
    EXPECT_EQ(error->description(),
              QStringLiteral("The text for field 'code' holds the character U+0000, which a "
                             "PostgreSQL database cannot store; nothing was saved. It is the row "
                             "whose 'id code' is 1 in 'codeblocks'."));
    // The refused write leaves no edit open, so there is nothing to cancel or to save later.
    EXPECT_EQ(rs->EditMode(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT code FROM CodeBlocks WHERE \"id code\" = 1")),
              QVariant(QStringLiteral("code <#1#> 1")));
}

// A row being added may be given its key, as a copy keeps its keys; the counter goes on above
// it, for the next row added here and, once the recordset is closed, on any connection. A taken
// key is refused, and a saved row keeps its key.
TEST_P(RecordsetTest, AnAddedRowKeepsTheKeyItIsGivenAndTheCounterGoesOnAboveIt)
{
    const auto add = [](dao::Recordset &rows, std::optional<std::int32_t> key, const char *text) {
        rows.AddNew();
        // The key has to be set between AddNew and Update, since a saved row refuses it. Without
        // one the counter supplies it.
        if (key)
            rows.setCollect(QStringLiteral("id code"), Variant(*key));
        rows.setCollect(QStringLiteral("description"), Variant(text));
        rows.Update();
    };
    const auto rs = db->OpenRecordset(QStringLiteral("select * from [codeblocks]"));
    add(*rs, 40, "given");
    add(*rs, std::nullopt, "after it");
    // No row is added here after 90, so only the insert on the other connection shows that the
    // counter moved past it.
    add(*rs, 90, "given last");
    rs->Close();
    {
        const auto other = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
        const auto rows = other->OpenRecordset(QStringLiteral("select * from [codeblocks]"));
        add(*rows, std::nullopt, "elsewhere");
        EXPECT_EQ(errorNumberOf([&] { add(*rows, 41, "taken"); }), 3022);
        // Drops the refused row before moving, because leaving a row with pending values would try
        // to save it.
        rows->CancelUpdate();
        rows->MoveFirst();
        EXPECT_EQ(errorNumberOf([&] {
                      rows->setCollect(QStringLiteral("id code"), Variant(std::int32_t(7)));
                  }),
                  3164);
        other->Close();
    }
    QStringList rows;
    for (const QVariant &row :
         lib.column(QStringLiteral("SELECT \"id code\" || ' ' || description FROM CodeBlocks "
                                   "WHERE \"id code\" > 5 ORDER BY \"id code\"")))
        rows << row.toString();
    // 40 and 90 were given; 41 and 91 came from the counter, one above the highest key so far. The
    // refused second 41 left no row.
    EXPECT_EQ(rows, QStringList({QStringLiteral("40 given"), QStringLiteral("41 after it"),
                                 QStringLiteral("90 given last"), QStringLiteral("91 elsewhere")}));
}
