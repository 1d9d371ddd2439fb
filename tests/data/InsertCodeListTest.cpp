// The Insert Code list on either backend: the same entries in the same order.
#include "support/BackendLibrary.h"
#include "data/CodeBlockRows.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tw;
using tw::test::Backend;

namespace {

CodeBlock block(CodeBlock::Text description, std::optional<std::int16_t> env)
{
    CodeBlock b;
    b.description = std::move(description);
    b.env = env;
    b.code = QStringLiteral("Dim <#1#>");
    b.parNames[0] = QStringLiteral("Name");
    return b;
}

class InsertCodeList : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(0);
        db = dao::DBEngine::Workspaces(0).OpenDatabase(lib.name());
    }

    test::TestEnvironment env;
    test::BackendLibrary lib{GetParam(), env};
    std::shared_ptr<dao::Database> db;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, InsertCodeList,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         test::BackendCaseName());

// The rows come in the order they were added, whatever the case of their descriptions and
// whatever was written to them since: a server that keeps a changed row elsewhere (PostgreSQL
// writes a new version of it) does not move it in the list. A Null description shows "".
TEST_P(InsertCodeList, KeepsTheOrderOfAddingOnEitherBackend)
{
    const CodeBlock blocks[] = {
        block(QStringLiteral("beta"), 1),   block(QStringLiteral("Alpha"), 1),
        block(QStringLiteral("hidden"), 0), block(std::nullopt, 1),
        block(QStringLiteral("alpha"), 1),  block(QStringLiteral("Beta"), std::nullopt),
    };
    CodeBlockRows::appendBlocks(*db, blocks);
    CodeBlockRows::RememberedValues values;
    values[0] = CodeBlock::Text(QStringLiteral("remembered"));
    CodeBlockRows::rememberValues(*db, 1, values);
    lib.run({QStringLiteral("UPDATE CodeBlocks SET description = 'ALPHA' WHERE \"id code\" = 2")});

    EXPECT_EQ(CodeBlockRows::listEntries(*db),
              (std::vector<CodeBlockEntry>{{QStringLiteral("beta"), 1},
                                           {QStringLiteral("ALPHA"), 2},
                                           {QString(), 4},
                                           {QStringLiteral("alpha"), 5}}));
}
