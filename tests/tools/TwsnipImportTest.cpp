// twsnip import and export on libraries: round trips, losses, --strict, all or nothing.
#include "data/CodeBlockRows.h"
#include "platform/database/DBEngine.h"
#include "support/BlockLibrary.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"
#include "tools/twsnip/SnipCommands.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tw::snip {
namespace {

const QString kSnippets = QStringLiteral(TW_SNIPPETS_DIR);

class TwsnipImport : public testing::Test
{
protected:
    // An empty library in a folder of its own.
    QString newLibrary(const QString &name) const
    {
        const QString folder = env.root() + u'/' + name + u'/';
        test::createBlockLibrary(folder + QStringLiteral("twsnip32.mdb"));
        return folder;
    }
    static Outcome twsnip(const QString &folder, QStringList arguments)
    {
        arguments.prepend(folder);
        arguments.prepend(QStringLiteral("--library"));
        return run(arguments);
    }
    static std::vector<CodeBlock> blocksOf(const QString &folder)
    {
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(folder + "twsnip32.mdb");
        std::vector<CodeBlock> blocks = CodeBlockRows::readAllBlocks(*db);
        db->Close();
        for (CodeBlock &block : blocks)
            block.id = 0;
        return blocks;
    }

    test::TestEnvironment env;
};

TEST_F(TwsnipImport, OurOwnFormatGivesBackTheSameLibraryFieldForField)
{
    const QString from = newLibrary(QStringLiteral("from"));
    CodeBlock awkward;
    awkward.description = QString();
    awkward.code = QStringLiteral("a\r\n@<#1#>\t\"q\" <#9#> \\ caf\u00e9");
    awkward.env = std::nullopt;
    awkward.parNames[0] = QStringLiteral("");
    awkward.lastValues[7] = QStringLiteral("last");
    CodeBlock hidden;
    hidden.description = QStringLiteral("Hidden");
    hidden.env = std::int16_t(0);
    hidden.hasParams = true;
    const std::vector<CodeBlock> blocks{awkward, hidden};
    test::createBlockLibrary(env.root() + QStringLiteral("/from2/twsnip32.mdb"), blocks);
    const QString source = env.root() + QStringLiteral("/from2/");

    const QString file = env.root() + QStringLiteral("/library.twsnip");
    const Outcome exported = twsnip(source, {"export", "--output", file});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.err, QString());

    const QString to = newLibrary(QStringLiteral("to"));
    const Outcome imported = twsnip(to, {"import", file});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.err, QString());
    EXPECT_EQ(imported.out, QStringLiteral("Imported 2 blocks into %1twsnip32.mdb\n").arg(to));
    EXPECT_EQ(blocksOf(to), blocksOf(source));
    EXPECT_EQ(blocksOf(from).size(), 0u);
}

// A VS Code or JetBrains collection moves into the library and back: exported and imported
// again, it is the same library.
TEST_F(TwsnipImport, ForeignFilesComeInAndGoBackOut)
{
    const struct
    {
        const char *file;
        const char *exportName;
    } cases[] = {{"vb.code-snippets", "out.code-snippets"}, {"vb-live-templates.xml", "out.xml"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromUtf8(c.exportName);
        const QString first = newLibrary(QStringLiteral("first-") + name);
        const Outcome imported = twsnip(first, {"import", kSnippets + u'/' + c.file});
        EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
        const std::vector<CodeBlock> blocks = blocksOf(first);
        EXPECT_GT(blocks.size(), 2u);

        const QString exported = env.root() + u'/' + name;
        EXPECT_EQ(twsnip(first, {"export", "--output", exported}).status, 0);
        const QString second = newLibrary(QStringLiteral("second-") + name);
        const Outcome again = twsnip(second, {"import", exported});
        EXPECT_EQ(again.status, 0) << again.err.toStdString();
        EXPECT_EQ(blocksOf(second), blocks);
    }
}

// Losses: warned about and imported in their closest form, or with --strict an error that
// imports nothing.
TEST_F(TwsnipImport, LossesAreWarnedOrWithStrictRefused)
{
    const QString file = env.root() + QStringLiteral("/lossy.code-snippets");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(
        R"({"Pick": {"prefix": "pick", "body": "x = ${1|a,b|}"}, "Plain": {"prefix": "p", "body": "Beep"}})");
    out.close();

    const QString library = newLibrary(QStringLiteral("lossy"));
    const Outcome strict = twsnip(library, {"import", "--strict", file});
    EXPECT_EQ(strict.status, 1);
    EXPECT_TRUE(strict.err.startsWith(QStringLiteral("twsnip: %1: 'Pick': ").arg(file)))
        << strict.err.toStdString();
    EXPECT_TRUE(strict.err.contains(QStringLiteral("(--strict: nothing imported)")));
    EXPECT_TRUE(blocksOf(library).empty());

    const Outcome lenient = twsnip(library, {"import", file});
    EXPECT_EQ(lenient.status, 0);
    EXPECT_TRUE(lenient.err.startsWith(QStringLiteral("twsnip: warning: %1: 'Pick': ").arg(file)))
        << lenient.err.toStdString();
    ASSERT_EQ(blocksOf(library).size(), 2u);
    EXPECT_EQ(blocksOf(library)[0].code, QStringLiteral("x = <#1#>"));
}

// Every file is read before anything is written, and the rows go in as one transaction: a
// bad file, an unknown format or a library that cannot be written leaves the library as it was.
TEST_F(TwsnipImport, AFailureLeavesTheLibraryAsItWas)
{
    const QString library = newLibrary(QStringLiteral("whole"));
    const QString good = kSnippets + QStringLiteral("/vb.code-snippets");
    const QString bad = env.root() + QStringLiteral("/bad.json");
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("{\"Broken\": {\"body\": \"x\"\n");
    out.close();

    const Outcome broken = twsnip(library, {"import", good, bad});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.err.startsWith(QStringLiteral("twsnip: %1, line ").arg(bad)))
        << broken.err.toStdString();
    EXPECT_TRUE(blocksOf(library).empty());

    const QString unknown = env.root() + QStringLiteral("/notes.txt");
    QFile notes(unknown);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("just words\n");
    notes.close();
    EXPECT_EQ(twsnip(library, {"import", unknown}).err,
              QStringLiteral("twsnip: %1: cannot tell the format of its snippets; give --format "
                             "twsnip, vscode or jetbrains\n")
                  .arg(unknown));
    EXPECT_EQ(twsnip(library, {"import", good, "--format", "sublime"}).status, 2);
    EXPECT_TRUE(blocksOf(library).empty());
}

TEST_F(TwsnipImport, AReadOnlyLibraryIsSaidAndLeftAlone)
{
    TW_RUN_UNPRIVILEGED();
    const QString library = newLibrary(QStringLiteral("readonly"));
    QFile::setPermissions(library + QStringLiteral("twsnip32.mdb"), QFileDevice::ReadOwner);
    const Outcome outcome =
        twsnip(library, {"import", kSnippets + QStringLiteral("/vb.code-snippets")});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.contains(library + QStringLiteral("twsnip32.mdb")))
        << outcome.err.toStdString();
    EXPECT_TRUE(blocksOf(library).empty());
}

} // namespace
} // namespace tw::snip
