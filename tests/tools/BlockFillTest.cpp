// fillBlock on the library's own open connection: whatever the file is called, a block gone
// since it was found, and a failed fill that leaves the connection as it found it.
#include "tools/twsnip/BlockFill.h"
#include "data/CodeBlockRows.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "support/BlockLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"
#include "tools/twsnip/SnipLibrary.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tw::snip {
namespace {

CodeBlock subBlock()
{
    CodeBlock block;
    block.description = QStringLiteral("Sub");
    block.code = QStringLiteral("Sub <#1#>()\r\n@' <#9#>\r\nEnd Sub");
    block.hasParams = true;
    block.parNames[0] = QStringLiteral("Name");
    block.lastValues[0] = QStringLiteral("Save");
    block.moduleName = QStringLiteral("modOld");
    return block;
}

class BlockFill : public testing::Test
{
protected:
    // The library file's row 1 now, read on a connection of its own.
    CodeBlock stored() const
    {
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
        const std::optional<CodeBlock> block = CodeBlockRows::readBlock(*db, 1);
        db->Close();
        return block.value_or(CodeBlock());
    }

    test::TestEnvironment env;
    // Not the name the add-in gives its library: the fill reaches the file it was given.
    const QString path = env.root() + QStringLiteral("/libraries/Orders.mdb");
    const CodeBlock blocks[1] = {subBlock()};
    const QString created = test::createBlockLibrary(path, blocks);
};

TEST_F(BlockFill, FillsAndRemembersInTheLibraryFileItWasGiven)
{
    SnipLibrary library(path);
    const CodeBlock block = library.find(QStringLiteral("1"));
    const FillValues values{{{QStringLiteral("1"), QStringLiteral("Load")}}, QStringLiteral("")};
    EXPECT_EQ(fillBlock(library.database(), block, values, true),
              QStringLiteral("Sub Load()\r\n    ' \r\nEnd Sub"));
    EXPECT_EQ(stored().lastValues[0], QStringLiteral("Load"));
    EXPECT_EQ(stored().moduleName, std::nullopt);
    EXPECT_FALSE(QFile::exists(env.root() + QStringLiteral("/libraries/twsnip32.mdb")));
}

TEST_F(BlockFill, ABlockGoneSinceItWasFoundIsSaid)
{
    SnipLibrary library(path);
    const CodeBlock block = library.find(QStringLiteral("1"));
    const auto other = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    other->Execute(QStringLiteral("delete from [codeblocks]"));
    other->Close();
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        const std::optional<PlatformError> error =
            test::errorOf([&] { fillBlock(library.database(), block, {}, remember); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), 5);
        EXPECT_EQ(error->description(),
                  QStringLiteral("block 1 'Sub': it is no longer in the library"));
    }
}

// A fill whose text could not be used rolls back what it wrote, and the library's connection
// goes on: the next fill remembers its values.
TEST_F(BlockFill, AFailedFillLeavesTheConnectionAsItFoundIt)
{
    SnipLibrary library(path);
    const CodeBlock block = library.find(QStringLiteral("1"));
    const FillValues load{{{QStringLiteral("Name"), QStringLiteral("Load")}}, std::nullopt};
    EXPECT_THROW(fillBlock(library.database(), block, load, true,
                           [](const QString &) { throw std::runtime_error("file not written"); }),
                 std::runtime_error);
    EXPECT_EQ(stored(), [] {
        CodeBlock expected = subBlock();
        expected.id = 1;
        return expected;
    }());
    EXPECT_EQ(library.find(QStringLiteral("1")).lastValues[0], QStringLiteral("Save"));

    const FillValues open{{{QStringLiteral("1"), QStringLiteral("Open")}}, std::nullopt};
    QString used;
    EXPECT_EQ(
        fillBlock(library.database(), block, open, true, [&](const QString &text) { used = text; }),
        used);
    EXPECT_EQ(stored().lastValues[0], QStringLiteral("Open"));
    EXPECT_EQ(library.find(QStringLiteral("1")).lastValues[0], QStringLiteral("Open"));
}

} // namespace
} // namespace tw::snip
