#include "platform/database/Transaction.h"
#include "data/CodeBlockRows.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "support/BackendLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tw;
using tw::test::Backend;

namespace {

class TransactionsOnBackend : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(3);
    }

    int countOf(const QString &where) const
    {
        return lib.scalar(QStringLiteral("SELECT count(*) FROM CodeBlocks WHERE ") + where).toInt();
    }

    test::TestEnvironment env;
    test::BackendLibrary lib{GetParam(), env};
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, TransactionsOnBackend,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         test::BackendCaseName());

// Rows written in a transaction reach the library together at the commit; until then other
// connections read the library as it was, and a rollback leaves it so.
TEST_P(TransactionsOnBackend, RowsArriveTogetherAtTheCommitOrNotAtAll)
{
    const int before = countOf(QStringLiteral("1=1"));
    std::vector<CodeBlock> blocks(3, CodeBlock{});
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i].description = QStringLiteral("together %1").arg(i);

    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    {
        dao::Transaction transaction(*db);
        CodeBlockRows::appendBlocks(*db, blocks);
        EXPECT_EQ(countOf(QStringLiteral("1=1")), before); // another connection
        transaction.commit();
    }
    EXPECT_EQ(countOf(QStringLiteral("description LIKE 'together %'")), 3);

    const auto failing = [&] {
        dao::Transaction transaction(*db);
        CodeBlockRows::appendBlocks(*db, blocks);
        throw PlatformError(Err::InvalidCall, QStringLiteral("stopped half-way"));
    };
    EXPECT_THROW(failing(), PlatformError);
    EXPECT_EQ(countOf(QStringLiteral("description LIKE 'together %'")), 3);
    // The connection is usable again, for writes alone and in a new transaction.
    CodeBlockRows::appendBlocks(*db, std::span(blocks).first(1));
    dao::Transaction again(*db);
    EXPECT_THROW(db->BeginTrans(), PlatformError); // one at a time
    again.commit();
    EXPECT_EQ(countOf(QStringLiteral("description LIKE 'together %'")), 4);
    db->Close();
}

// A statement that fails inside a transaction is undone alone: the rows written before and
// after it in the same transaction are committed together (PostgreSQL would otherwise refuse
// every statement until the end of the transaction).
TEST_P(TransactionsOnBackend, AFailedStatementLeavesTheTransactionGoing)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    dao::Transaction transaction(*db);
    db->Execute(QStringLiteral("UPDATE CodeBlocks SET description = 'before' WHERE [id code] = 1"));
    EXPECT_EQ(test::errorNumberOf(
                  [&] { db->Execute(QStringLiteral("UPDATE CodeBlocks SET [no such] = 1")); }),
              3061);
    const auto rs =
        db->OpenRecordset(QStringLiteral("select * from [codeblocks] where [id code] = 2"));
    rs->setCollect(QStringLiteral("description"), Variant("after"));
    rs->Update();
    transaction.commit();
    EXPECT_EQ(lib.column(QStringLiteral("SELECT description FROM CodeBlocks ORDER BY \"id code\"")),
              QVariantList(
                  {QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("Block 3")}));
}
