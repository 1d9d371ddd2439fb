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

// Moves blocks between temporary libraries and snippet files through run() and compares the
// libraries afterwards, read back directly from the database. The fixture starts each test with no
// library at all; a test makes the ones it needs, each in its own folder, and passes the folder to
// every command. Folder names end in a slash throughout, because both the helpers and the expected
// messages append "twsnip32.mdb" to them directly. Input comes either from sample files in the
// directory set at build time or from small files that a test writes itself. Most checks of a
// failure are paired with one that the library's blocks are unchanged.
const QString kSnippets = QStringLiteral(TW_SNIPPETS_DIR);

class TwsnipImport : public testing::Test
{
protected:
    // An empty library in a folder of its own.
    QString newLibrary(const QString &name) const
    {
        // The closing slash is part of the result: callers join the file name to it without adding
        // one.
        const QString folder = env.root() + u'/' + name + u'/';
        test::createBlockLibrary(folder + QStringLiteral("twsnip32.mdb"));
        return folder;
    }
    // Takes the folder as an argument, since several tests work on two libraries at once. It is
    // prepended before "--library", which leaves the option in front of its value.
    static Outcome twsnip(const QString &folder, QStringList arguments)
    {
        arguments.prepend(folder);
        arguments.prepend(QStringLiteral("--library"));
        return run(arguments);
    }
    // A file of the test's own with `bytes`.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = env.root() + u'/' + name;
        QFile out(path);
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns one. The file is flushed and closed when `out` goes out of scope,
        // so it is complete by the time the caller has the path.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // Reads the blocks in a form that can be compared between libraries. The row numbers are set
    // to 0, as the same block may have another number elsewhere; the order of the blocks still
    // counts, because vectors compare element by element.
    static std::vector<CodeBlock> blocksOf(const QString &folder)
    {
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(folder + "twsnip32.mdb");
        std::vector<CodeBlock> blocks = CodeBlockRows::readAllBlocks(*db);
        // Closed before returning, so that this handle is not open while the next command works on
        // the same library.
        db->Close();
        for (CodeBlock &block : blocks)
            block.id = 0;
        return blocks;
    }

    // googletest makes a new fixture object for each test, so each has its own root and the plain
    // names used for folders and files cannot clash between tests.
    test::TestEnvironment env;
};

TEST_F(TwsnipImport, OurOwnFormatGivesBackTheSameLibraryFieldForField)
{
    // Stays empty to the end: the last check shows that an export and an import naming other
    // folders do not touch it.
    const QString from = newLibrary(QStringLiteral("from"));
    // Collects what a text format may easily lose: a null description, CR LF, the "@" indent mark,
    // a tab, quotes, a backslash and a letter outside ASCII. It also has no env value, a parameter
    // name that is empty but not null, and a remembered value for parameter 8, which has no name.
    CodeBlock awkward;
    awkward.description = QString();
    awkward.code = QStringLiteral("a\r\n@<#1#>\t\"q\" <#9#> \\ caf\u00e9");
    awkward.env = std::nullopt;
    awkward.parNames[0] = QStringLiteral("");
    awkward.lastValues[7] = QStringLiteral("last");
    // Here env is 0, which has to stay distinct from the missing env of the block before.
    // hasParams is set without any parameter name, so it must be carried over as it is and cannot
    // be derived from the names.
    CodeBlock hidden;
    hidden.description = QStringLiteral("Hidden");
    hidden.env = std::int16_t(0);
    hidden.hasParams = true;
    const std::vector<CodeBlock> blocks{awkward, hidden};
    test::createBlockLibrary(env.root() + QStringLiteral("/from2/twsnip32.mdb"), blocks);
    const QString source = env.root() + QStringLiteral("/from2/");

    // No --format is given in either direction; the export's report, checked below, shows that
    // twsnip was chosen.
    const QString file = env.root() + QStringLiteral("/library.twsnip");
    const Outcome exported = twsnip(source, {"export", "--output", file});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.err, QString());

    const QString to = newLibrary(QStringLiteral("to"));
    const Outcome imported = twsnip(to, {"import", file});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.err, QString());
    EXPECT_EQ(imported.out, QStringLiteral("Imported 2 blocks into %1twsnip32.mdb\n").arg(to));
    EXPECT_EQ(exported.out, QStringLiteral("Exported 2 blocks to %1 (twsnip)\n").arg(file));
    // Compares with the source library as read back, not with the vector it was made from, so a
    // change made by storing the blocks in the first place does not count against the format.
    EXPECT_EQ(blocksOf(to), blocksOf(source));
    EXPECT_EQ(blocksOf(from).size(), 0u);
}

// A VS Code or JetBrains collection moves into the library and back: exported and imported
// again, it is the same library.
TEST_F(TwsnipImport, ForeignFilesComeInAndGoBackOut)
{
    // The export is not told a format either, so the names of the files to write are chosen with
    // the extensions of the two formats.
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
        // Guards the comparison at the end, which two empty libraries would pass as well.
        EXPECT_GT(blocks.size(), 2u);

        const QString exported = env.root() + u'/' + name;
        EXPECT_EQ(twsnip(first, {"export", "--output", exported}).status, 0);
        const QString second = newLibrary(QStringLiteral("second-") + name);
        const Outcome again = twsnip(second, {"import", exported});
        EXPECT_EQ(again.status, 0) << again.err.toStdString();
        // The comparison is between the two libraries and not between the two files. What a block
        // cannot hold is gone after the first import; from then on a round trip has to change
        // nothing.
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
    // A raw string, so the JSON quotes need no escapes. "${1|a,b|}" is a tab stop with a choice of
    // values, for which a block has no equal.
    out.write(
        R"({"Pick": {"prefix": "pick", "body": "x = ${1|a,b|}"}, "Plain": {"prefix": "p", "body": "Beep"}})");
    out.close();

    const QString library = newLibrary(QStringLiteral("lossy"));
    // The strict run comes first, on a library that must still be empty afterwards; the second run
    // can then use it again and count exactly two blocks.
    const Outcome strict = twsnip(library, {"import", "--strict", file});
    EXPECT_EQ(strict.status, 1);
    EXPECT_TRUE(strict.err.startsWith(QStringLiteral("twsnip: %1: 'Pick': ").arg(file)))
        << strict.err.toStdString();
    EXPECT_TRUE(strict.err.contains(QStringLiteral("(--strict: nothing imported)")));
    // The other snippet is left out as well: refusal applies to the whole import and not to single
    // snippets.
    EXPECT_TRUE(blocksOf(library).empty());

    const Outcome lenient = twsnip(library, {"import", file});
    EXPECT_EQ(lenient.status, 0);
    EXPECT_TRUE(lenient.err.startsWith(QStringLiteral("twsnip: warning: %1: 'Pick': ").arg(file)))
        << lenient.err.toStdString();
    // Fatal if the count is wrong, since the next line reads element 0.
    ASSERT_EQ(blocksOf(library).size(), 2u);
    // The choice has become a plain parameter: the tab stop's number is kept as the selector of
    // the placeholder.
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
    // Both objects are left open, which makes the file end where more is required.
    out.write("{\"Broken\": {\"body\": \"x\"\n");
    out.close();

    // The good file is named first on purpose. If blocks were stored as each file is read, those
    // of the good file would be in the library by the time the bad one fails.
    const Outcome broken = twsnip(library, {"import", good, bad});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.err.startsWith(QStringLiteral("twsnip: %1, line ").arg(bad)))
        << broken.err.toStdString();
    EXPECT_TRUE(blocksOf(library).empty());

    // Neither the extension nor the content points to one of the three formats, so the command
    // asks for --format and makes no guess.
    const QString unknown = env.root() + QStringLiteral("/notes.txt");
    QFile notes(unknown);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("just words\n");
    notes.close();
    EXPECT_EQ(twsnip(library, {"import", unknown}).err,
              QStringLiteral("twsnip: %1: cannot tell the format of its snippets; give --format "
                             "twsnip, vscode or jetbrains\n")
                  .arg(unknown));
    // An unknown format is a mistake in the command line and gives status 2, where faults in files
    // give 1. The file itself is a good one, so nothing else can be the cause.
    EXPECT_EQ(twsnip(library, {"import", good, "--format", "sublime"}).status, 2);
    EXPECT_TRUE(blocksOf(library).empty());
}

// A VS Code snippet's prefix and description are losses like any other: warned, and refused
// with --strict.
TEST_F(TwsnipImport, APrefixOrDescriptionLostIsWarnedOrWithStrictRefused)
{
    // A list of two prefixes and a description that differs from the name: two losses from one
    // snippet. The JSON is one line, split over two raw strings that the compiler joins.
    const QString path = writeFile(QStringLiteral("log.code-snippets"),
                                   R"({"Log": {"prefix": ["log", "dbg"], "body": "Debug.Print 1", )"
                                   R"("description": "Writes to the log"}})");
    const QString library = newLibrary(QStringLiteral("prefix"));
    const Outcome strict = twsnip(library, {"import", "--strict", path});
    EXPECT_EQ(strict.status, 1);
    // With --strict the first loss is told in full and the remaining ones are counted: two losses
    // give one message and "1 more loss".
    EXPECT_EQ(strict.err,
              QStringLiteral("twsnip: %1: 'Log': its prefix \"log\", \"dbg\" is not kept: a block "
                             "has none (an export writes \"log\") (--strict: nothing imported)\n"
                             "twsnip: and 1 more loss\n")
                  .arg(path));
    EXPECT_TRUE(blocksOf(library).empty());

    const Outcome lenient = twsnip(library, {"import", path});
    EXPECT_EQ(lenient.status, 0);
    // Without --strict each loss has a warning of its own, the prefix before the description. The
    // export mentioned here would write the first prefix of the list.
    EXPECT_EQ(lenient.err,
              QStringLiteral("twsnip: warning: %1: 'Log': its prefix \"log\", \"dbg\" is not kept: "
                             "a block has none (an export writes \"log\")\n"
                             "twsnip: warning: %1: 'Log': its description \"Writes to the log\" is "
                             "not kept: the block is described by the snippet's name \"Log\"\n")
                  .arg(path));
    // The singular form: one block is "1 block", where other counts have "blocks".
    EXPECT_EQ(lenient.out, QStringLiteral("Imported 1 block into %1twsnip32.mdb\n").arg(library));
}

// A block whose description and template are in the library already is counted, not added
// again, unless --duplicates asks for copies.
TEST_F(TwsnipImport, TheSameFileTwiceAddsItsBlocksOnce)
{
    const QString library = newLibrary(QStringLiteral("twice"));
    const QString path = kSnippets + QStringLiteral("/vb.code-snippets");
    EXPECT_EQ(twsnip(library, {"import", path}).out,
              QStringLiteral("Imported 5 blocks into %1twsnip32.mdb\n").arg(library));
    // Kept as the reference for both later imports: the second must leave exactly this, the third
    // exactly this twice.
    const std::vector<CodeBlock> once = blocksOf(library);

    const Outcome again = twsnip(library, {"import", path});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out,
              QStringLiteral("Imported 0 blocks into %1twsnip32.mdb (5 already in the library)\n")
                  .arg(library));
    // Comparing the blocks and not just their number also shows that the existing rows were not
    // rewritten or put in another order.
    EXPECT_EQ(blocksOf(library), once);

    // Within one import too: a file given twice adds its blocks once; a block of the same
    // template under another description is no duplicate.
    const QString pair = writeFile(QStringLiteral("pair.code-snippets"),
                                   R"({"Beep": {"body": "Beep"}, "Other": {"body": "Beep"}})");
    // A new library, because the counts have to come from this one import. The pair is read twice,
    // which makes four snippets: two are added and two are counted as present, although the
    // library was empty when the command began.
    const QString fresh = newLibrary(QStringLiteral("pair"));
    EXPECT_EQ(twsnip(fresh, {"import", pair, pair}).out,
              QStringLiteral("Imported 2 blocks into %1twsnip32.mdb (2 already in the library)\n")
                  .arg(fresh));

    const Outcome copies = twsnip(library, {"import", "--duplicates", path});
    EXPECT_EQ(copies.out, QStringLiteral("Imported 5 blocks into %1twsnip32.mdb\n").arg(library));
    // The expected order is the old blocks followed by their copies in the same order, so copies
    // are appended and not placed beside their originals.
    std::vector<CodeBlock> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(blocksOf(library), twice);
}

// Text of a file in a message shows its control characters escaped: a snippet's name or a bad
// piece of JSON cannot send escape sequences to the terminal.
TEST_F(TwsnipImport, MessagesShowControlCharactersOfTheFileEscaped)
{
    const QString library = newLibrary(QStringLiteral("escapes"));
    // Two ways for a control character to get into a name: the escape character stands in the file
    // as a raw byte, the bell as a JSON escape that becomes a control character on reading. The
    // message shows them alike, as \x1b and \x07.
    const QString named = writeFile(QStringLiteral("named.code-snippets"),
                                    "{\"Red\x1b[31m\\u0007\": {\"body\": \"${1|a,b|}\"}}");
    const Outcome warned = twsnip(library, {"import", named});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err,
              QStringLiteral("twsnip: warning: %1: 'Red\\x1b[31m\\x07': of the choices a, b of tab "
                             "stop 1 only the first is kept, as the value\n")
                  .arg(named));

    // The control characters stand where a value should begin, so the error quotes them from the
    // file's raw text, not from a decoded string. The quotation runs on to the closing brace.
    const QString broken = writeFile(QStringLiteral("broken.json"), "{\"a\": \x1b]0;owned\x07}");
    const Outcome failed = twsnip(library, {"import", "--format", "vscode", broken});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, QStringLiteral("twsnip: %1, line 1: a JSON value is expected, not "
                                         "\"\\x1b]0;owned\\x07}\"\n")
                              .arg(broken));
}

// --format jetbrains on a file that is not XML says what the file is not.
TEST_F(TwsnipImport, AJsonFileGivenAsJetBrainsIsNotATemplateSet)
{
    const QString library = newLibrary(QStringLiteral("jetbrains"));
    const QString path = kSnippets + QStringLiteral("/vb.code-snippets");
    // The words in parentheses come from Qt's XML reader, which meets "{" where a tag has to
    // begin; the rest of the message is twsnip's own.
    EXPECT_EQ(twsnip(library, {"import", "--format", "jetbrains", path}).err,
              QStringLiteral("twsnip: %1, line 1: not a JetBrains template set: the file is not "
                             "XML (Start tag expected.)\n")
                  .arg(path));
}

// The snippets are written as they are read: a fault far into a file, after many good
// snippets, still leaves the library as it was.
TEST_F(TwsnipImport, AFaultLateInALargeFileWritesNothing)
{
    QByteArray bytes = "{\n";
    for (int n = 1; n <= 2000; ++n)
        bytes += "\"Snippet " + QByteArray::number(n) +
                 "\": {\"body\": \"x = " + QByteArray::number(n) + "\"},\n";
    bytes += "\"Last\": {\"body\": \"x\""; // never closed
    const QString path = writeFile(QStringLiteral("late.code-snippets"), bytes);
    const QString library = newLibrary(QStringLiteral("late"));
    const Outcome outcome = twsnip(library, {"import", path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err,
              QStringLiteral("twsnip: %1, line 2002: a \",\" or \"}\" is expected after a member, "
                             "not the end of the file\n")
                  .arg(path));
    // Two thousand complete snippets came before the fault, and not one of them may be in the
    // library.
    EXPECT_TRUE(blocksOf(library).empty());
}

TEST_F(TwsnipImport, AReadOnlyLibraryIsSaidAndLeftAlone)
{
    // As root the permission bits would not prevent writing, and the import would succeed.
    TW_RUN_UNPRIVILEGED();
    const QString library = newLibrary(QStringLiteral("readonly"));
    // The read permission is left in place, since the library is read again at the end to see that
    // it is still empty.
    QFile::setPermissions(library + QStringLiteral("twsnip32.mdb"), QFileDevice::ReadOwner);
    const Outcome outcome =
        twsnip(library, {"import", kSnippets + QStringLiteral("/vb.code-snippets")});
    EXPECT_EQ(outcome.status, 1);
    // Just the path is looked for, so the wording of the reason may change without breaking this
    // test.
    EXPECT_TRUE(outcome.err.contains(library + QStringLiteral("twsnip32.mdb")))
        << outcome.err.toStdString();
    EXPECT_TRUE(blocksOf(library).empty());
}

} // namespace
} // namespace tw::snip
