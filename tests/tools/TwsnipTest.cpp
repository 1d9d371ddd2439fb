// twsnip's commands as a user runs them, on a library of the test's own.
#include "data/DatabaseLocation.h"
#include "platform/profile/SettingsStore.h"
#include "support/BlockLibrary.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"
#include "tools/twsnip/SnipCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tw::snip {
namespace {

// env defaults to 1, the value that puts a block in the Insert Code list; pass 0 for a hidden one.
CodeBlock block(const QString &description, const QString &code, std::int16_t env = 1)
{
    CodeBlock b;
    b.description = description;
    b.code = code;
    b.env = env;
    return b;
}

// Calls run() in the test's own process on four blocks whose ids follow the order of adding: 1 and
// 2 the error handlers, 3 the hidden block, 4 the comment line. The tests use these ids, so a new
// block belongs at the end.
class Twsnip : public testing::Test
{
protected:
    // The folder ends in a slash because the expected messages put the file name directly after
    // it.
    Twsnip() : folder(env.root() + QStringLiteral("/library/")), library(folder)
    {
        CodeBlock sub = block(QStringLiteral("Error handler for a Sub"),
                              QStringLiteral("Sub <#1#>()\r\n@Exit Sub\r\nEnd Sub"));
        sub.hasParams = true;
        sub.parNames[0] = QStringLiteral("Sub name");
        sub.lastValues[0] = QStringLiteral("SaveOrders");
        sub.moduleName = QStringLiteral("frmOrders");
        library.add(sub);
        library.add(block(QStringLiteral("Error handler for a Function"), QStringLiteral("F")));
        library.add(block(QStringLiteral("Hidden"), QStringLiteral("H"), 0));
        // Uses the module name placeholder but has no module name, which the JSON test of show
        // relies on.
        library.add(block(QStringLiteral("A comment line"), QStringLiteral("' <#9#>")));
    }
    Outcome twsnip(QStringList arguments) const
    {
        // Prepending works backwards: the folder goes in first and --library in front of it,
        // giving --library, folder, command.
        arguments.prepend(folder);
        arguments.prepend(QStringLiteral("--library"));
        return run(arguments);
    }

    // The order of these three members matters: folder is made from env and library from folder.
    test::TestEnvironment env;
    QString folder;
    test::BlockLibrary library;
};

TEST_F(Twsnip, ListsWhatTheInsertCodeDialogListsInItsOrder)
{
    const Outcome text = twsnip({"list"});
    EXPECT_EQ(text.err, QString());
    EXPECT_EQ(text.status, 0);
    // Each line is the id, a tab and the description. Id 3 is missing because the hidden block is
    // left out without renumbering the others.
    EXPECT_EQ(text.out, QStringLiteral("1\tError handler for a Sub\n2\tError handler for a "
                                       "Function\n4\tA comment line\n"));
    const Outcome json = twsnip({"list", "--json"});
    EXPECT_EQ(json.status, 0);
    const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(array.size(), 3);
    EXPECT_EQ(array[2].toObject()[QStringLiteral("id")].toInt(), 4);
    EXPECT_EQ(array[0].toObject()[QStringLiteral("description")].toString(),
              QStringLiteral("Error handler for a Sub"));
}

TEST_F(Twsnip, ShowsABlockNamedByIdOrDescription)
{
    // show prints the template as stored, with <#1#> and @ untouched and its own \r\n, then adds
    // one \n. Only the parameter in use gets a line.
    const QString expected = QStringLiteral("Block 1: Error handler for a Sub\n"
                                            "Parameters:\n"
                                            "  <#1#> Sub name = SaveOrders\n"
                                            "Module name <#9#> = frmOrders\n"
                                            "Template:\n"
                                            "Sub <#1#>()\r\n@Exit Sub\r\nEnd Sub\n");
    // An id, a whole description in another case and a part of one all lead to block 1. The part
    // works because "a Sub" occurs in no other description.
    for (const QString &name : {QStringLiteral("1"), QStringLiteral("error handler for a sub"),
                                QStringLiteral("a Sub")}) {
        const Outcome shown = twsnip({"show", name});
        EXPECT_EQ(shown.status, 0) << name.toStdString();
        EXPECT_EQ(shown.out, expected) << name.toStdString();
    }
    // Hidden only means not listed: the block can still be named, and show says why the list lacks
    // it.
    const Outcome hidden = twsnip({"show", "hidden"});
    EXPECT_TRUE(hidden.out.contains(QStringLiteral("Hidden from the Insert Code list (env 0)")));
    const QJsonObject json =
        QJsonDocument::fromJson(twsnip({"show", "4", "--json"}).out.toUtf8()).object();
    EXPECT_EQ(json[QStringLiteral("code")].toString(), QStringLiteral("' <#9#>"));
    // A missing key would be undefined in Qt, not null, so this also proves that moduleName is
    // written when it has no value.
    EXPECT_TRUE(json[QStringLiteral("moduleName")].isNull());
    // All eight parameters are written, even for a block that uses none, so a script can index
    // them.
    EXPECT_EQ(json[QStringLiteral("parameters")].toArray().size(), 8);
}

TEST_F(Twsnip, SaysWhatIsWrongWithStatusOneOrTwo)
{
    // Status 1 means the command was understood but could not be done; status 2 means it was
    // written wrongly, and those messages end by pointing to the help. A description that fits two
    // blocks is refused with their ids instead of taking the first.
    const struct
    {
        QStringList arguments;
        int status;
        QString err;
    } cases[] = {
        {{"show", "Error handler"},
         1,
         "twsnip: 'Error handler' matches 2 code blocks: 1 Error handler for a Sub, 2 Error "
         "handler for a Function; name one by its id\n"},
        {{"show", "nothing like it"},
         1,
         QStringLiteral("twsnip: no code block in %1twsnip32.mdb has the id or description "
                        "'nothing like it'\n")},
        {{"frobnicate"}, 2, "twsnip: 'frobnicate' is not a twsnip command\nSee 'twsnip help'.\n"},
        {{"list", "--fast"}, 2, "twsnip: list has no option '--fast'\nSee 'twsnip help'.\n"},
        {{"show"}, 2, "twsnip: usage: twsnip show BLOCK [--json]\nSee 'twsnip help'.\n"},
    };
    for (const auto &c : cases) {
        const Outcome outcome = twsnip(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(u' ').toStdString();
        // %1 stands for the library folder, known only at run time. It is filled in only where
        // present, since QString::arg warns about a string with no marker.
        EXPECT_EQ(outcome.err, c.err.contains(QStringLiteral("%1")) ? c.err.arg(folder) : c.err)
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(outcome.out, QString());
    }
}

TEST_F(Twsnip, UsesTheLibraryTheSettingsNameOrSaysThereIsNone)
{
    // Has to come before the settings are written, as this run needs them to name no library.
    const Outcome none = run({"list"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.startsWith(QStringLiteral("twsnip: no code block library is set in ")))
        << none.err.toStdString();
    SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                         DatabaseLocation::writeKey(), folder);
    EXPECT_EQ(run({"list"}).out, twsnip({"list"}).out);

    // The settings name a good library by now, so this error shows that --library takes precedence
    // and that there is no falling back. The path is given without a final slash, and the message
    // adds one.
    const Outcome missing = run({"--library", env.root() + QStringLiteral("/nowhere"), "list"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, QStringLiteral("twsnip: there is no code block library %1/nowhere/"
                                          "twsnip32.mdb\n")
                               .arg(env.root()));
}

TEST_F(Twsnip, SearchesTheListBestMatchFirst)
{
    const Outcome found = twsnip({"list", "--search", "handler function"});
    EXPECT_EQ(found.status, 0);
    // Block 1 also contains "handler" but not "function", so one matching word is not enough.
    EXPECT_EQ(found.out, QStringLiteral("2\tError handler for a Function\n"));
    // The code is searched too; a hidden block is not in the list to search.
    EXPECT_EQ(twsnip({"list", "--search", "exit"}).out,
              QStringLiteral("1\tError handler for a Sub\n"));
    // The letter occurs in all three listed blocks, in lower case too. Only the lines are counted,
    // which leaves the ranking open.
    EXPECT_EQ(twsnip({"list", "--search", "O"}).out.count(u'\n'), 3);
    const QJsonArray json =
        QJsonDocument::fromJson(twsnip({"list", "--search", "comment", "--json"}).out.toUtf8())
            .array();
    ASSERT_EQ(json.size(), 1);
    EXPECT_EQ(json[0].toObject()[QStringLiteral("id")].toInt(), 4);
    // A search adds a score to each entry; its exact value is left free, so the weighting can
    // change.
    EXPECT_GT(json[0].toObject()[QStringLiteral("score")].toInt(), 0);
    // A blank search is a usage error, not a search that matches everything.
    EXPECT_EQ(twsnip({"list", "--search", " "}).status, 2);
}

// A search that finds nothing is said on standard error with status 1; --json still prints an
// array for a script.
TEST_F(Twsnip, ASearchThatFindsNothingSaysSo)
{
    const Outcome text = twsnip({"list", "--search", "zebra"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, QString());
    EXPECT_EQ(text.err, QStringLiteral("twsnip: no code block of the list in %1twsnip32.mdb "
                                       "matches 'zebra'\n")
                            .arg(folder));
    const Outcome json = twsnip({"list", "--search", "zebra", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).array(), QJsonArray());
    // The message stays on standard error with --json too, so standard output holds nothing but
    // the array.
    EXPECT_EQ(json.err, text.err);
}

TEST_F(Twsnip, ChecksTheWholeLibraryOrTheBlocksNamed)
{
    // The check includes blocks the list hides, and a warning alone is enough for status 1, though
    // the summary counts 0 errors.
    const Outcome all = twsnip({"check"});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.out, QStringLiteral("block 3 'Hidden': warning: env is 0, not 1: the Insert Code "
                                      "list does not show the block [hidden]\n"));
    EXPECT_EQ(all.err, QStringLiteral("twsnip: 1 problem (0 errors) in 1 of 4 blocks\n"));

    // Added only after the whole library was checked, so that the count of 4 blocks above holds.
    // It becomes block 5.
    library.add(block(QStringLiteral("Broken"), QStringLiteral("x\r\ny = <#0#>")));
    const Outcome named = twsnip({"check", "Broken", "--json"});
    EXPECT_EQ(named.status, 1);
    const QJsonArray json = QJsonDocument::fromJson(named.out.toUtf8()).array();
    ASSERT_EQ(json.size(), 1);
    const QJsonObject finding =
        json[0].toObject()[QStringLiteral("findings")].toArray()[0].toObject();
    EXPECT_EQ(finding[QStringLiteral("kind")].toString(), QStringLiteral("bad-selector"));
    EXPECT_EQ(finding[QStringLiteral("severity")].toString(), QStringLiteral("error"));
    EXPECT_EQ(finding[QStringLiteral("line")].toInt(), 2);
    EXPECT_EQ(finding[QStringLiteral("column")].toInt(), 5);
    EXPECT_EQ(finding[QStringLiteral("message")].toString(),
              QStringLiteral("placeholder \"<#0#>\": the selector 0 selects no value (1-8 a "
                             "parameter, 9 the module name)"));
    // The number of the insertion's error prompt, for scripts; a warning has none.
    EXPECT_EQ(finding[QStringLiteral("error")].toInt(), 9);
    EXPECT_FALSE(QJsonDocument::fromJson(twsnip({"check", "Hidden", "--json"}).out.toUtf8())
                     .array()[0]
                     .toObject()[QStringLiteral("findings")]
                     .toArray()[0]
                     .toObject()
                     .contains(QStringLiteral("error")));
    const Outcome text = twsnip({"check", "Broken"});
    // The text form carries the same finding as the JSON, with the kind in brackets at the end.
    EXPECT_EQ(text.out, QStringLiteral("block 5 'Broken', line 2, column 5: error: placeholder "
                                       "\"<#0#>\": the selector 0 selects no value (1-8 a "
                                       "parameter, 9 the module name) [bad-selector]\n"));
    EXPECT_EQ(text.err, QStringLiteral("twsnip: 1 problem (1 error) in 1 of 1 block\n"));

    // Findings go to standard output and the summary to standard error, so a check without
    // findings leaves standard output empty.
    const Outcome clean = twsnip({"check", "1", "2"});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, QString());
    EXPECT_EQ(clean.err, QStringLiteral("2 blocks checked, no problems found\n"));
    EXPECT_EQ(twsnip({"check", "1"}).err, QStringLiteral("1 block checked, no problems found\n"));
}

TEST(TwsnipUsage, AnswersHelpAndVersion)
{
    const Outcome help = run({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: twsnip [--library FOLDER|URI] COMMAND")));
    EXPECT_EQ(run({"--help"}).out, help.out);
    EXPECT_TRUE(run({"help", "show"}).out.startsWith(QStringLiteral("Usage: twsnip show BLOCK")));
    // A new command belongs in this list: it checks that both ways of asking for help give the
    // same text and that the general help has an entry for the command.
    for (const char *command : {"list", "show", "fill", "import", "export", "check", "copy"}) {
        const Outcome about = run({"help", command});
        EXPECT_TRUE(about.out.startsWith(QStringLiteral("Usage: twsnip %1").arg(command)));
        EXPECT_EQ(run({command, "--help"}).out, about.out);
        EXPECT_TRUE(help.out.contains(QStringLiteral("  %1 ").arg(command))) << command;
    }
    EXPECT_EQ(run({"--frobnicate"}).err,
              QStringLiteral("twsnip: unknown option '--frobnicate'\nSee 'twsnip help'.\n"));
    EXPECT_EQ(run({}).status, 2);
    // Without arguments the same help text appears, but on standard error and with status 2,
    // because no command was given.
    EXPECT_EQ(run({}).err, help.out);
    // Only the start is compared, so a new version number does not break the test.
    EXPECT_TRUE(run({"--version"}).out.startsWith(QStringLiteral("twsnip ")));
}

} // namespace
} // namespace tw::snip
