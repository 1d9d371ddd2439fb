// twsnip lsp with a real client: Neovim's built-in one, headless, completes a block in a .bas
// file, a value typed into it, and the file written; the file and the library are checked.
#include "data/CodeBlockRows.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Workspace.h"
#include "support/BlockLibrary.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace tw {

namespace {

TEST(LspNeovim, CompletesABlockAndRemembersTheValueTypedOnWrite)
{
    const QString nvim = QStandardPaths::findExecutable(QStringLiteral("nvim"));
    ASSERT_FALSE(nvim.isEmpty()) << "Neovim is not installed (scripts/setup-deps.sh installs it)";
    test::TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/lib/");
    CodeBlock block;
    block.description = QStringLiteral("Declare a variable");
    block.code = QStringLiteral("Dim <#1#> As <#2#>\r\n");
    block.env = 1;
    block.hasParams = true;
    block.parNames = {QStringLiteral("Name"), QStringLiteral("Type")};
    block.lastValues = {QStringLiteral("count"), QStringLiteral("Long")};
    const CodeBlock blocks[] = {block};
    const QString library = test::createBlockLibrary(folder + QStringLiteral("twsnip32.mdb"), blocks);

    const QString file = env.root() + QStringLiteral("/Tools.bas");
    test::writeFile(file, "Attribute VB_Name = \"Tools\"\r\nSub Main()\r\ndim\r\nEnd Sub\r\n");
    const QString report = env.root() + QStringLiteral("/report.txt");
    QProcess neovim;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("TW_SNIP"), QStringLiteral(TW_SNIP_EXE));
    variables.insert(QStringLiteral("TW_LIBRARY"), folder);
    variables.insert(QStringLiteral("TW_FILE"), file);
    variables.insert(QStringLiteral("TW_LINE"), QStringLiteral("2"));
    variables.insert(QStringLiteral("TW_COLUMN"), QStringLiteral("3"));
    variables.insert(QStringLiteral("TW_OLD"), QStringLiteral("count"));
    variables.insert(QStringLiteral("TW_VALUE"), QStringLiteral("total"));
    variables.insert(QStringLiteral("TW_REPORT"), report);
    variables.insert(QStringLiteral("HOME"), env.root());
    neovim.setProcessEnvironment(variables);
    neovim.start(nvim, {QStringLiteral("--headless"), QStringLiteral("--clean"), QStringLiteral("-n"),
                        QStringLiteral("-c"), QStringLiteral("luafile " TW_NEOVIM_SCRIPT)});
    ASSERT_TRUE(neovim.waitForFinished(60000)) << "Neovim did not finish";
    EXPECT_EQ(test::readFile(report).trimmed(), QStringLiteral("ok"))
        << neovim.readAllStandardError().toStdString();

    // Without snippet support the client gets the block filled in; the line ends are the file's.
    EXPECT_EQ(test::readFile(file), QStringLiteral("Attribute VB_Name = \"Tools\"\r\nSub Main()\r\n"
                                                   "Dim total As Long\r\n\r\nEnd Sub\r\n"));
    // The value typed is remembered as the parameters dialog remembers it, with the module name.
    const auto db = dao::DBEngine().Workspaces(0).OpenDatabase(library);
    const std::optional<CodeBlock> stored = CodeBlockRows::readBlock(*db, 1);
    db->Close();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lastValues[0], QStringLiteral("total"));
    EXPECT_EQ(stored->lastValues[1], QStringLiteral("Long"));
    EXPECT_EQ(stored->moduleName, QStringLiteral("Tools"));
}

} // namespace

} // namespace tw
