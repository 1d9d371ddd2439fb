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

class TwsnipFill : public testing::Test
{
protected:
    TwsnipFill()
    {
        CodeBlock sub;
        sub.description = QStringLiteral("Error handler for a Sub");
        sub.code = QStringLiteral("Sub <#1#>(<#2 arguments#>)\r\n@On Error GoTo <#1#>_Error\r\n"
                                  "@' in <#9#>\r\nEnd Sub");
        sub.hasParams = true;
        sub.parNames[0] = QStringLiteral("Sub name");
        sub.lastValues[0] = QStringLiteral("SaveOrders");
        sub.parNames[1] = QStringLiteral("Arguments");
        sub.moduleName = QStringLiteral("frmOrders");
        library.add(sub);
        CodeBlock bad;
        bad.description = QStringLiteral("Bad selector");
        bad.code = QStringLiteral("x = <#a#>");
        library.add(bad);
        CodeBlock empty;
        empty.description = QStringLiteral("Empty");
        empty.code = QString();
        library.add(empty);
    }
    Outcome twsnip(QStringList arguments) const
    {
        arguments.prepend(library.folder());
        arguments.prepend(QStringLiteral("--library"));
        return run(arguments);
    }
    Variant remembered(int n) const { return library.field(1, CodeBlocksTable::lastParVal(n)); }

    test::TestEnvironment env;
    test::BlockLibrary library{env.root() + QStringLiteral("/library/")};
};

TEST_F(TwsnipFill, UsesTheRememberedValuesAndRemembersTheGivenOnes)
{
    const Outcome first = twsnip({"fill", "1"});
    EXPECT_EQ(first.err, QString());
    EXPECT_EQ(first.out, QStringLiteral("Sub SaveOrders()\r\n    On Error GoTo SaveOrders_Error\r\n"
                                        "    ' in frmOrders\r\nEnd Sub\n"));

    // By number and by name (without regard to case); the module name too.
    const Outcome given = twsnip({"fill", "error handler for a sub", "--set", "sub name=Load",
                                  "--set=2=ByVal id As Long", "--module", "modData"});
    EXPECT_EQ(given.status, 0) << given.err.toStdString();
    EXPECT_EQ(given.out, QStringLiteral("Sub Load(ByVal id As Long)\r\n    On Error GoTo "
                                        "Load_Error\r\n    ' in modData\r\nEnd Sub\n"));
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("Load")));
    EXPECT_EQ(remembered(2), Variant(QStringLiteral("ByVal id As Long")));
    EXPECT_EQ(library.field(1, CodeBlocksTable::moduleName()), Variant(QStringLiteral("modData")));

    // Not remembered: this text alone.
    const Outcome once = twsnip({"fill", "1", "--set", "1=Once", "--no-remember"});
    EXPECT_TRUE(once.out.startsWith(QStringLiteral("Sub Once(ByVal id As Long)")));
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("Load")));

    // An empty value empties the box, which the row keeps as Null, as the dialog does.
    EXPECT_EQ(twsnip({"fill", "1", "--set", "2="}).status, 0);
    EXPECT_TRUE(remembered(2).isNull());
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("Load")));
}

TEST_F(TwsnipFill, SaysWhichBlockOrValueIsAtFault)
{
    const struct
    {
        QStringList arguments;
        int status;
        const char *err;
    } cases[] = {
        {{"fill", "2"}, 1, "twsnip: block 2 'Bad selector': Err: 13 - Type mismatch\n"},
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
    };
    for (const auto &c : cases) {
        const Outcome outcome = twsnip(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(outcome.err, QString::fromUtf8(c.err)) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(outcome.out, QString());
    }
    // A failed fill remembers what it was given all the same, as the dialog saves first.
    EXPECT_EQ(remembered(1), Variant(QStringLiteral("SaveOrders")));
}

// The text goes in after the declarations section; every other byte of the file, line ends,
// header and encoding included, stays as it was.
TEST_F(TwsnipFill, InsertsIntoAComponentFileKeepingEveryOtherByte)
{
    const QByteArray head = "Attribute VB_Name = \"modOrders\"\r\nOption Explicit\r\n"
                            "' Orders, caf\xe9 prices\r\nPrivate mTotal As Currency\r\n\r\n";
    const QByteArray tail = "' Saves them\r\nPublic Sub Save()\r\n    mTotal = 0\r\nEnd Sub\r\n";
    const QString path = env.root() + QStringLiteral("/modOrders.bas");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head + tail);
    file.close();

    const Outcome inserted = twsnip({"fill", "1", "--insert", path});
    EXPECT_EQ(inserted.err, QString());
    EXPECT_EQ(inserted.out,
              QStringLiteral("%1:5: inserted block 1 'Error handler for a Sub'\n").arg(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              head +
                  "Sub SaveOrders()\r\n    On Error GoTo SaveOrders_Error\r\n    ' in "
                  "frmOrders\r\nEnd Sub\r\n" +
                  tail);
    file.close();

    const QString text = env.root() + QStringLiteral("/notes.txt");
    const Outcome wrongKind = twsnip({"fill", "1", "--insert", text});
    EXPECT_EQ(wrongKind.status, 1);
    EXPECT_EQ(wrongKind.err,
              QStringLiteral("twsnip: %1: not a module, class or form file (.bas, .cls, .frm)\n")
                  .arg(text));
    const QString missing = env.root() + QStringLiteral("/missing.frm");
    EXPECT_EQ(twsnip({"fill", "1", "--insert", missing}).err,
              QStringLiteral("twsnip: %1: no such file\n").arg(missing));
}

TEST_F(TwsnipFill, AFileThatCannotBeWrittenIsSaidAndLeftAlone)
{
    TW_RUN_UNPRIVILEGED();
    const QString path = env.root() + QStringLiteral("/locked.cls");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Option Explicit\r\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner);
    const Outcome outcome = twsnip({"fill", "1", "--insert", path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("twsnip: %1: ").arg(path)))
        << outcome.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Option Explicit\r\n"));
}

} // namespace
} // namespace tw::snip
