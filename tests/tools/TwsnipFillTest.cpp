// twsnip fill: the text, the remembered values, the errors and the insertion into a file.
#include "data/CodeBlocksTable.h"
#include "support/BlockLibrary.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"
#include "tools/twsnip/SnipCommands.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tw::snip {
namespace {

// Builds a temporary library of five blocks for each test and drives the fill command on it
// through run(), comparing output, messages and exit status exactly. The blocks are added in a
// fixed order, and the tests rely on the numbers 1 to 5 that result. Block 1 is the one that fills
// properly, while the other four hold a fault each. A fill can change the row of block 1, so
// within a test later calls see what earlier ones remembered. The insertion tests also write
// component files under the same temporary root and compare them byte for byte afterwards, because
// a correct message alone would not show that the rest of a file survived.
class TwsnipFill : public testing::Test
{
protected:
    TwsnipFill()
    {
        // Block 1. Parameter 1 has a name and a remembered value, parameter 2 a name but no value,
        // and the other parameters have neither, so one block serves the filled, the empty and the
        // unnamed case.
        CodeBlock sub;
        sub.description = QStringLiteral("Error handler for a Sub");
        // An "@" at the start of a line stands for one indent of four spaces in the filled text.
        // "<#2 arguments#>" carries a label after its digit and still selects parameter 2. The
        // last line has no line end here, yet the expected output ends with CR LF.
        sub.code = QStringLiteral("Sub <#1#>(<#2 arguments#>)\r\n@On Error GoTo <#1#>_Error\r\n"
                                  "@' in <#9#>\r\nEnd Sub");
        sub.hasParams = true;
        // The arrays count from 0 and the placeholders from 1: parNames[0] and lastValues[0]
        // belong to <#1#>, parNames[1] to <#2#>.
        sub.parNames[0] = QStringLiteral("Sub name");
        sub.lastValues[0] = QStringLiteral("SaveOrders");
        sub.parNames[1] = QStringLiteral("Arguments");
        sub.moduleName = QStringLiteral("frmOrders");
        library.add(sub);
        CodeBlock bad;
        bad.description = QStringLiteral("Bad selector");
        // Block 2. The placeholder opens at column 5, after the four characters "x = ", which is
        // the column the expected error gives.
        bad.code = QStringLiteral("x = <#a#>");
        library.add(bad);
        // Block 3. Its description doubles as the name under which a test looks it up.
        CodeBlock empty;
        empty.description = QStringLiteral("Empty");
        empty.code = QString();
        library.add(empty);
        CodeBlock zero;
        zero.description = QStringLiteral("Zero selector");
        zero.code = QStringLiteral("x = 1\r\n  y <#0#> <#a#>");
        library.add(zero);
        CodeBlock tooLong;
        tooLong.description = QStringLiteral("Too long");
        // Block 5. One character over the limit of 32767, so the boundary itself is tested and not
        // just some large size.
        tooLong.code = QString(32768, u'a');
        library.add(tooLong);
    }
    // Puts the library option in front of the command. The folder is prepended first and
    // "--library" second, so {"fill", "1"} becomes {"--library", folder, "fill", "1"}; swapping
    // the two calls would put the value before its option.
    Outcome twsnip(QStringList arguments) const
    {
        arguments.prepend(library.folder());
        arguments.prepend(QStringLiteral("--library"));
        return run(arguments);
    }
    // Reads the stored column straight from the row of block 1 instead of asking twsnip, so a
    // value that was reported but not saved is noticed. Here n counts from 1: remembered(1) is
    // what the fixture set as lastValues[0].
    Variant remembered(int n) const { return library.field(1, CodeBlocksTable::lastParVal(n)); }

    // Must stay above the library: members are constructed in the order of declaration, and the
    // library's initializer calls env.root(). Destruction runs the other way, so the library goes
    // before the environment that holds its folder.
    test::TestEnvironment env;
    test::BlockLibrary library{env.root() + QStringLiteral("/library/")};
};

TEST_F(TwsnipFill, UsesTheRememberedValuesAndRemembersTheGivenOnes)
{
    // No --set at all: <#1#> takes the remembered "SaveOrders", <#9#> the remembered module name,
    // and <#2 arguments#>, which has no value, becomes nothing and leaves "()".
    const Outcome first = twsnip({"fill", "1"});
    EXPECT_EQ(first.err, QString());
    EXPECT_EQ(first.out, QStringLiteral("Sub SaveOrders()\r\n    On Error GoTo SaveOrders_Error\r\n"
                                        "    ' in frmOrders\r\nEnd Sub\r\n"));

    // By number and by name (without regard to case); the module name too.
    const Outcome given = twsnip({"fill", "error handler for a sub", "--set", "sub name=Load",
                                  "--set=2=ByVal id As Long", "--module", "modData"});
    // The second --set is written as one argument, "--set=2=ByVal id As Long": the first "=" ends
    // the option's name and the next one separates parameter from value.
    EXPECT_EQ(given.status, 0) << given.err.toStdString();
    EXPECT_EQ(given.out, QStringLiteral("Sub Load(ByVal id As Long)\r\n    On Error GoTo "
                                        "Load_Error\r\n    ' in modData\r\nEnd Sub\r\n"));
    // The values are stored under the parameter's number even when they were given by name: "sub
    // name=Load" ends up in the column of parameter 1.
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("Load")));
    EXPECT_EQ(remembered(2), Variant(QStringLiteral("ByVal id As Long")));
    EXPECT_EQ(library.field(1, CodeBlocksTable::moduleName()), Variant(QStringLiteral("modData")));

    // Not remembered: this text alone.
    const Outcome once = twsnip({"fill", "1", "--set", "1=Once", "--no-remember"});
    // The arguments were not given this time, so they come from the fill before. This shows that a
    // --set replaces one value and leaves the other remembered ones in use.
    EXPECT_TRUE(once.out.startsWith(QStringLiteral("Sub Once(ByVal id As Long)")));
    // Still the value of the second fill; had "Once" been stored, the next plain fill would use
    // it.
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("Load")));

    // An empty value empties the box, which the row keeps as Null, as the dialog does.
    EXPECT_EQ(twsnip({"fill", "1", "--set", "2="}).status, 0);
    // Checked with isNull() because an empty string in the row would be a different stored value.
    // Parameter 1, which this command did not mention, has to keep its own.
    EXPECT_TRUE(remembered(2).isNull());
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("Load")));
}

TEST_F(TwsnipFill, SaysWhichBlockOrValueIsAtFault)
{
    // Status 1 goes with a fault in a block or in a value meant for it, status 2 with a command
    // line that is itself malformed, whose message also points to the help. The two kinds are
    // mixed in one table because they share the library and must both leave it untouched.
    // Duplicate settings are found by parameter and not by spelling: "1=Load" and "SUB NAME=Save"
    // both mean parameter 1, even with a setting of parameter 2 ahead of them.
    const struct
    {
        QStringList arguments;
        int status;
        const char *err;
    } cases[] = {
        {{"fill", "2"},
         1,
         "twsnip: block 2 'Bad selector', line 1, column 5: placeholder \"<#a#>\": its selector "
         "\"a\" is not a digit 1-9\n"},
        {{"fill", "4"},
         1,
         "twsnip: block 4 'Zero selector', line 2, column 5: placeholder \"<#0#>\": the selector "
         "0 selects no value (1-8 a parameter, 9 the module name)\n"},
        {{"fill", "5"},
         1,
         "twsnip: block 5 'Too long': the template has 32768 characters, more than the 32767 the "
         "insertion takes\n"},
        {{"fill", "Empty"},
         1,
         "twsnip: block 3 'Empty': its template is empty: there is nothing to fill\n"},
        {{"fill", "1", "--set", "Name=x"},
         1,
         "twsnip: block 1 'Error handler for a Sub': it has no parameter 'Name'; it asks for 1 "
         "'Sub name', 2 'Arguments'\n"},
        {{"fill", "1", "--set", "3=x"},
         1,
         "twsnip: block 1 'Error handler for a Sub': parameter 3 has no name, so the parameters "
         "dialog does not ask for it\n"},
        {{"fill", "1", "--set", "9=x"},
         1,
         "twsnip: block 1 'Error handler for a Sub': there is no parameter 9; parameters are "
         "numbered 1 to 8 (--module sets <#9#>)\n"},
        {{"fill", "1", "--set", "x"},
         2,
         "twsnip: --set takes N=VALUE or NAME=VALUE, not 'x'\nSee 'twsnip help'.\n"},
        {{"fill", "1", "--module", "a", "--module", "b"},
         2,
         "twsnip: --module is given twice\nSee 'twsnip help'.\n"},
        {{"fill", "1", "--set"}, 2, "twsnip: --set needs a value\nSee 'twsnip help'.\n"},
        {{"fill", "1", "--set", "1=Load", "--set", "1=Save"},
         2,
         "twsnip: --set gives parameter 1 'Sub name' twice: '1=Load' and '1=Save'\n"
         "See 'twsnip help'.\n"},
        {{"fill", "1", "--set", "2=x", "--set", "1=Load", "--set", "SUB NAME=Save"},
         2,
         "twsnip: --set gives parameter 1 'Sub name' twice: '1=Load' and 'SUB NAME=Save'\n"
         "See 'twsnip help'.\n"},
    };
    // The arguments are added to the messages so that a failing case can be told from its
    // neighbours in the table.
    for (const auto &c : cases) {
        const Outcome outcome = twsnip(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(outcome.err, QString::fromUtf8(c.err)) << c.arguments.join(u' ').toStdString();
        // Output stays empty on failure, so a caller that redirects it into a file gets no
        // half-filled text.
        EXPECT_EQ(outcome.out, QString());
    }
    // A failed fill leaves the values the library remembers as they were.
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("SaveOrders")));
    // Parameter 2 had no value to begin with. The case that sets "2=x" before its duplicate would
    // show here if values were stored one at a time while the options are read.
    EXPECT_TRUE(remembered(2).isNull());
}

TEST_F(TwsnipFill, EndsTheTextWithTheTemplatesOwnLineEnd)
{
    // The added line end copies the style the template uses between its lines: CR LF, LF or a lone
    // CR. "one line" has none to copy and gets LF. A template that already ends its last line gets
    // no second line end.
    const struct
    {
        const char *code;
        const char *out;
    } cases[] = {
        {"a\r\nb", "a\r\nb\r\n"},   {"a\nb", "a\nb\n"},           {"a\rb", "a\rb\r"},
        {"one line", "one line\n"}, {"a\r\nb\r\n", "a\r\nb\r\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        CodeBlock block;
        block.description = QStringLiteral("Lines %1").arg(++n);
        block.code = QString::fromLatin1(c.code);
        // The fill uses the number that add() returns, so this test does not depend on how many
        // blocks the fixture has put in before.
        const std::int32_t id = library.add(block);
        const Outcome outcome = twsnip({"fill", QString::number(id)});
        EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.out, QString::fromLatin1(c.out)) << c.code;
    }
}

// The text goes in after the declarations section; every other byte of the file, line ends,
// header and encoding included, stays as it was.
TEST_F(TwsnipFill, InsertsIntoAComponentFileKeepingEveryOtherByte)
{
    const QByteArray head = "Attribute VB_Name = \"modOrders\"\r\nOption Explicit\r\n"
                            "' Orders, caf\xe9 prices\r\nPrivate mTotal As Currency\r\n\r\n";
    // The comment above the procedure belongs to it: the text has to go in before the comment, not
    // between it and "Public Sub".
    const QByteArray tail = "' Saves them\r\nPublic Sub Save()\r\n    mTotal = 0\r\nEnd Sub\r\n";
    const QString path = env.root() + QStringLiteral("/modOrders.bas");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written as raw bytes without QIODevice::Text, which would translate line ends on some
    // platforms and spoil the comparison below.
    file.write(head + tail);
    file.close();

    const Outcome inserted = twsnip({"fill", "1", "--insert", path});
    EXPECT_EQ(inserted.err, QString());
    // With --insert the output is a report of path, line and block in place of the text itself.
    EXPECT_EQ(inserted.out,
              QStringLiteral("%1:6: inserted block 1 'Error handler for a Sub'\n").arg(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              head +
                  "Sub SaveOrders()\r\n    On Error GoTo SaveOrders_Error\r\n    ' in "
                  "frmOrders\r\nEnd Sub\r\n" +
                  tail);
    file.close();

    // This file is not created, and the error is still about its kind: the extension is judged
    // before the file is looked for. The ".frm" further down passes that step and fails on its
    // absence.
    const QString text = env.root() + QStringLiteral("/notes.txt");
    const Outcome wrongKind = twsnip({"fill", "1", "--insert", text});
    EXPECT_EQ(wrongKind.status, 1);
    EXPECT_EQ(wrongKind.err,
              QStringLiteral("twsnip: %1: not a Visual Basic component file (.bas, .cls, .frm, "
                             ".ctl, .pag, .dob, .dsr)\n")
                  .arg(text));
    const QString missing = env.root() + QStringLiteral("/missing.frm");
    EXPECT_EQ(twsnip({"fill", "1", "--insert", missing}).err,
              QStringLiteral("twsnip: %1: no such file\n").arg(missing));
}

TEST_F(TwsnipFill, AFileThatCannotBeWrittenIsSaidAndLeftAlone)
{
    // Permission bits do not stop root from writing, so the read-only file would be written after
    // all if the test ran with such rights, as it may in a container.
    TW_RUN_UNPRIVILEGED();
    const QString path = env.root() + QStringLiteral("/locked.cls");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Option Explicit\r\n");
    file.close();
    // Set after the content is written and the file closed. The owner's read permission stays,
    // because the test reads the file back at the end.
    file.setPermissions(QFileDevice::ReadOwner);
    // The new value "Load" differs from the remembered one so that the last check can tell whether
    // the failed command stored it.
    const Outcome outcome = twsnip({"fill", "1", "--set", "1=Load", "--insert", path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, QStringLiteral("twsnip: %1: the file is read-only\n").arg(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Option Explicit\r\n"));
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("SaveOrders")));
}

// Gives a marker text when the file cannot be opened. An empty result would look like an empty
// file; the marker makes a comparison fail and shows the reason in its message.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>");
}

// A component file as Visual Basic writes one: its description (a form's or a control's, with
// `controls` controls), its attributes, then `code`.
QByteArray describedFile(const char *type, const char *name, int controls, const QByteArray &code)
{
    // Starts from a QByteArray because two character pointers cannot be added in C++. This part
    // makes three lines.
    QByteArray file = QByteArray("VERSION 5.00\r\nBegin ") + type + ' ' + name + " \r\n" +
                      "   ClientHeight    =   3195\r\n";
    // Three lines for each control, so a file with many controls has a long header: 300 controls
    // add 900 lines.
    for (int i = 1; i <= controls; ++i)
        file += "   Begin VB.CommandButton Command" + QByteArray::number(i) +
                " \r\n      Caption         =   \"Go\"\r\n   End\r\n";
    // Two more lines close the header, which therefore has 5 + 3 * controls lines in all. The line
    // a test expects can be worked out from that.
    file += QByteArray("End\r\nAttribute VB_Name = \"") + name + "\"\r\n";
    return file + code;
}

// What block 1 gives with the values the fixture remembers, in CR LF. It fits fills without --set
// or --module on a library in its first state.
const QByteArray kFilled = "Sub SaveOrders()\r\n    On Error GoTo SaveOrders_Error\r\n"
                           "    ' in frmOrders\r\nEnd Sub\r\n";

// The line a fill reports is the file's, header included, where the text begins; controls,
// property pages, documents and designers take it as forms do.
TEST_F(TwsnipFill, ReportsTheLineOfTheFileWhereTheTextBegins)
{
    // Thirteen lines: the class description takes eight and the attributes five.
    const QByteArray classHeader = "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\n"
                                   "  Persistable = 0  'NotPersistable\r\n"
                                   "  DataBindingBehavior = 0  'vbNone\r\n"
                                   "  DataSourceBehavior  = 0  'vbNone\r\n"
                                   "  MTSTransactionMode  = 0  'NotAnMTSObject\r\nEND\r\n"
                                   "Attribute VB_Name = \"COrders\"\r\n"
                                   "Attribute VB_GlobalNameSpace = False\r\n"
                                   "Attribute VB_Creatable = True\r\n"
                                   "Attribute VB_PredeclaredId = False\r\n"
                                   "Attribute VB_Exposed = False\r\n";
    // Two lines, the second blank. The text goes in after both, directly in front of the
    // procedure.
    const QByteArray declarations = "Option Explicit\r\n\r\n";
    const QByteArray procedure = "Private Sub Class_Initialize()\r\nEnd Sub\r\n";
    // The expected line is header plus two declaration lines plus one. The module has 1 + 2 + 1 =
    // 4 and the class 13 + 2 + 1 = 16. Described files have 5 + 3 * controls + 2 + 1: 908 for 300
    // controls, 14 for two, 11 for one and 8 for none.
    const struct
    {
        const char *file;
        QByteArray before; // the file's bytes before the text, then after it
        QByteArray after;
        int line;
    } cases[] = {
        {"modOrders.bas", "Attribute VB_Name = \"modOrders\"\r\n" + declarations, procedure, 4},
        {"COrders.cls", classHeader + declarations, procedure, 16},
        {"frmMain.frm", describedFile("VB.Form", "frmMain", 300, declarations), procedure, 908},
        {"ctlGauge.ctl", describedFile("VB.UserControl", "ctlGauge", 2, declarations), procedure,
         14},
        {"pagGauge.pag", describedFile("VB.PropertyPage", "pagGauge", 1, declarations), procedure,
         11},
        {"docOrders.dob", describedFile("VB.UserDocument", "docOrders", 1, declarations), procedure,
         11},
        {"dsrOrders.dsr",
         describedFile("{C0E45035-5775-11D0-B388-00A0C9055D8E}", "dsrOrders", 0, declarations),
         procedure, 8},
    };
    // The library is shared by the cases. None of them gives a value, so the remembered ones stay
    // the same and kFilled holds for every round.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = env.root() + u'/' + QString::fromLatin1(c.file);
        test::writeFile(path, c.before + c.after);
        const Outcome inserted = twsnip({"fill", "1", "--insert", path});
        EXPECT_EQ(inserted.err, QString());
        EXPECT_EQ(inserted.out,
                  QStringLiteral("%1:%2: inserted block 1 'Error handler for a Sub'\n")
                      .arg(path)
                      .arg(c.line));
        const QByteArray saved = bytesOf(path);
        EXPECT_EQ(saved, c.before + kFilled + c.after);
        // Checks the reported number against the saved file itself, independently of the table's
        // arithmetic. The list counts from 0, hence line - 1, and splitting at LF leaves the CR at
        // the end of the piece. value() gives an empty array for a line past the end, which fails
        // the check without stopping the run.
        EXPECT_EQ(saved.split('\n').value(c.line - 1), QByteArray("Sub SaveOrders()\r"));
    }
}

// A file whose last line has no line end and no procedure: the text starts on a line of its own.
TEST_F(TwsnipFill, CountsTheLineAddedBeforeTheTextAtTheEnd)
{
    // A line end is added first, so the text begins one line after the last existing one: two
    // lines give 3, four lines give 5, a single line gives 2. In the LF file the text's own line
    // ends become LF too, although the template has CR LF. The file with a header alone has no
    // line end to follow and gets CR LF.
    const struct
    {
        const char *name;
        QByteArray file;
        QByteArray saved;
        int line;
    } cases[] = {
        {"CrLf", "Attribute VB_Name = \"modA\"\r\nOption Explicit",
         "Attribute VB_Name = \"modA\"\r\nOption Explicit\r\n" + kFilled, 3},
        {"Lf", "Attribute VB_Name = \"modA\"\nOption Explicit\n\nDim a",
         "Attribute VB_Name = \"modA\"\nOption Explicit\n\nDim a\nSub SaveOrders()\n    On "
         "Error GoTo SaveOrders_Error\n    ' in frmOrders\nEnd Sub\n",
         5},
        {"HeaderOnly", "Attribute VB_Name = \"modA\"", "Attribute VB_Name = \"modA\"\r\n" + kFilled,
         2},
    };
    // The same path is written again for each case, which starts it from fresh content.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = env.root() + QStringLiteral("/modA.bas");
        test::writeFile(path, c.file);
        const Outcome inserted = twsnip({"fill", "1", "--insert", path});
        EXPECT_EQ(inserted.out,
                  QStringLiteral("%1:%2: inserted block 1 'Error handler for a Sub'\n")
                      .arg(path)
                      .arg(c.line))
            << inserted.err.toStdString();
        EXPECT_EQ(bytesOf(path), c.saved);
    }
}

// The file is loaded and the text put into it before anything is remembered: a command that
// fails leaves the library and the file as they were.
TEST_F(TwsnipFill, AFailedInsertionChangesNeitherTheLibraryNorTheFile)
{
    const QByteArray classFile = "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
                                 "Attribute VB_Name = \"CCaf\xE9\"\r\nOption Explicit\r\n";
    const QString cls = env.root() + QStringLiteral("/CCafe.cls");
    test::writeFile(cls, classFile);
    const QString missing = env.root() + QStringLiteral("/missing.bas");
    const QString text = env.root() + QStringLiteral("/notes.txt");
    // This file exists, so the refusal is due to its kind alone; the missing ".bas" has the right
    // kind and fails because it is absent.
    test::writeFile(text, "Option Explicit\r\n");

    // The cases fail at different stages: at finding the file, at its kind, and at writing the
    // filled text in the file's encoding. The last is the latest point of failure, since by then
    // the block is filled and the file loaded.
    const struct
    {
        QString file;
        const char *value;
        QString err;
    } cases[] = {
        {missing, "Load", QStringLiteral("%1: no such file").arg(missing)},
        {text, "Load",
         QStringLiteral("%1: not a Visual Basic component file (.bas, .cls, .frm, .ctl, .pag, "
                        ".dob, .dsr)")
             .arg(text)},
        // Counted in the file: the class's header lines first.
        {cls, "Load\u4E2D",
         QStringLiteral("%1: line 7 holds the character '\u4E2D' (U+4E2D), which the file's "
                        "encoding Windows-1252 cannot represent")
             .arg(cls)},
    };
    // Both a parameter and the module name are given, each different from what the row holds, so
    // storing either one too early would show in the checks at the end of the loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Outcome outcome =
            twsnip({"fill", "1", "--set", QStringLiteral("1=") + QString::fromUtf8(c.value),
                    "--module", "modNew", "--insert", c.file});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, QStringLiteral("twsnip: %1\n").arg(c.err));
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(remembered(1), Variant(QStringLiteral("SaveOrders")));
        EXPECT_EQ(library.field(1, CodeBlocksTable::moduleName()),
                  Variant(QStringLiteral("frmOrders")));
    }
    EXPECT_EQ(bytesOf(cls), classFile);
    // A failed insertion must not create the file it was asked to change.
    EXPECT_FALSE(QFile::exists(missing));
}

// A file in plain ASCII takes the encoding that the IDE gives it in the project that a .vbp
// of its folder makes of it: the one most of the other components show.
TEST_F(TwsnipFill, AnAsciiFileTakesTheEncodingOfItsProject)
{
    // The same comment line in two encodings: the two letters outside ASCII take two bytes each in
    // UTF-8 and one each in Windows-1252. The literals are split before "e" because a hexadecimal
    // escape takes in every hex digit that follows, so "\x9Fe" would be read as one number.
    const QByteArray utf8 = "' Gr\xC3\xB6\xC3\x9F"
                            "e\r\n";
    const QByteArray windows1252 = "' Gr\xF6\xDF"
                                   "e\r\n";
    // The default is Windows-1252, used without a project, when the project does not list the
    // file, and when the others are split one to one as in "Tie". UTF-8 wins where the other
    // listed components show it: two of them in one case, a single one in another. The entry
    // "sub\CU.cls" has a Windows separator, and "MODASCII.BAS" has to be matched to the file
    // without regard to case.
    const struct
    {
        const char *name;
        QByteArray vbp; // empty: none
        const char *filled;
    } cases[] = {
        {"NoProject",
         {},
         "Sub Gr\xF6\xDF"
         "e()"},
        {"ProjectOfUtf8Files",
         "Module=modAscii; modAscii.bas\r\nModule=modU; modU.bas\r\n"
         "Class=CU; sub\\CU.cls\r\n",
         "Sub Gr\xC3\xB6\xC3\x9F"
         "e()"},
        {"NamedInAnotherCase", "Module=modU; modU.bas\r\nModule=modAscii; MODASCII.BAS\r\n",
         "Sub Gr\xC3\xB6\xC3\x9F"
         "e()"},
        {"ProjectWithoutIt", "Module=modU; modU.bas\r\n",
         "Sub Gr\xF6\xDF"
         "e()"},
        {"Tie",
         "Module=modAscii; modAscii.bas\r\nModule=modU; modU.bas\r\n"
         "Module=modW; modW.bas\r\n",
         "Sub Gr\xF6\xDF"
         "e()"},
    };
    // Each case has a folder of its own, so a project file from one case cannot decide the
    // encoding in the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = env.root() + u'/' + QString::fromLatin1(c.name);
        // Contains nothing outside ASCII, so its bytes are the same in both encodings and cannot
        // settle the choice.
        const QByteArray ascii = "Attribute VB_Name = \"modAscii\"\r\nOption Explicit\r\n";
        test::writeFile(folder + QStringLiteral("/modAscii.bas"), ascii);
        test::writeFile(folder + QStringLiteral("/modU.bas"), utf8);
        test::writeFile(folder + QStringLiteral("/sub/CU.cls"), utf8);
        test::writeFile(folder + QStringLiteral("/modW.bas"), windows1252);
        // The component files are written in every case and just the project differs.
        // "ProjectWithoutIt" and "NoProject" thus show that a UTF-8 file lying in the same folder
        // is not enough.
        if (!c.vbp.isEmpty())
            test::writeFile(folder + QStringLiteral("/Orders.vbp"), c.vbp);
        const Outcome outcome = twsnip({"fill", "1", "--set", "1=Gr\u00F6\u00DFe", "--no-remember",
                                        "--insert", folder + QStringLiteral("/modAscii.bas")});
        EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
        // The file's former bytes come first because it has no procedure and its last line is
        // ended. Comparing up to "()" covers the two letters whose bytes depend on the encoding.
        EXPECT_TRUE(bytesOf(folder + QStringLiteral("/modAscii.bas")).startsWith(ascii + c.filled));
    }
}

} // namespace
} // namespace tw::snip
