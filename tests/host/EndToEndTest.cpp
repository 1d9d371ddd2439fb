// The IDE as twsnip-ide runs it, with the real add-in: loaded through the Add-In Manager, a code
// block inserted both ways through "Insert Code...", the result saved and the add-in unloaded.
#include "host/IdeProgram.h"
#include "host/addins/AddinManager.h"
#include "host/ui/AddinManagerDialog.h"
#include "host/ui/CodeWindow.h"
#include "host/ui/IdeMainWindow.h"
#include "main/AddinModule.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/ListBox.h"
#include "platform/ide/source/SourceComponent.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/MessageBox.h"
#include "support/DatabaseFixtures.h"
#include "support/ModalDriver.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

using test::ModalDriver;

// The same string identifies the add-in in three places: its entry in the Add-In Manager's list,
// the result of loaded() and its key in VB.INI.
const QString kProgId = QStringLiteral("twSnipvault32.twSnip");
const QString kSubmenu = QStringLiteral("Tarrowind Snipvault");

// "Error handler for a Sub" for SaveOrders in frmOrders. Its tabs stop every four characters
// counted from the start of each line, so every "@" at a line start indents by four.
const QStringList kSubBlock{
    QStringLiteral("Public Sub SaveOrders()"),
    QStringLiteral("    On Error GoTo SaveOrders_Error"),
    QStringLiteral("    "),
    QStringLiteral("SaveOrders_Exit:"),
    QStringLiteral("    Exit Sub"),
    QStringLiteral("SaveOrders_Error:"),
    QStringLiteral("    MsgBox \"Error in 'SaveOrders' in module 'frmOrders'\" & vbCrLf & \"Err: "
                   "\" & Err.Number & \" - \" & Err.Description, vbExclamation"),
    QStringLiteral("    Resume SaveOrders_Exit"),
    QStringLiteral("End Sub"),
};

// "Error handler for a Function" for OrderTotal As Currency in frmOrders.
const QStringList kFunctionBlock{
    QStringLiteral("Public Function OrderTotal() As Currency"),
    QStringLiteral("    On Error GoTo OrderTotal_Error"),
    QStringLiteral("    "),
    QStringLiteral("OrderTotal_Exit:"),
    QStringLiteral("    Exit Function"),
    QStringLiteral("OrderTotal_Error:"),
    QStringLiteral("    MsgBox \"Error in 'OrderTotal' in module 'frmOrders'\" & vbCrLf & \"Err: "
                   "\" & Err.Number & \" - \" & Err.Description, vbExclamation"),
    QStringLiteral("    Resume OrderTotal_Exit"),
    QStringLiteral("End Function"),
};

// The sample form's code is split at the point where the first block goes in. The blank line
// before the first procedure counts as declarations, so the block lands below it.
const QString kDeclarations =
    QStringLiteral("Option Explicit\n\nPrivate mOrders As COrderList\n\n");
// Ends with a line end, so a cursor moved to the end of the code stands on an empty last line and
// a block pasted there starts on a line of its own.
const QString kProcedures = QStringLiteral("Private Sub Form_Load()\n"
                                           "    Set mOrders = New COrderList\n"
                                           "End Sub\n"
                                           "\n"
                                           "Private Sub cmdAdd_Click()\n"
                                           "    If Len(txtItem.Text) = 0 Then Exit Sub\n"
                                           "    mOrders.Add txtItem.Text\n"
                                           "    lstOrders.AddItem FormatOrder(mOrders.Count, "
                                           "txtItem.Text)\n"
                                           "    txtItem.Text = \"\"\n"
                                           "End Sub\n");

// The line end goes between the lines only, not after the last one; a caller that expects a
// closing line end adds it.
QString joined(const QStringList &lines, const char *lineEnd)
{
    return lines.join(QLatin1String(lineEnd));
}

// Reads without text translation, so "\r\n" stays visible to the comparisons. A file that can't be
// opened gives an empty array.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the texts as the menu holds them: the "&" of a shortcut stays in, and a separator counts
// as an empty string.
QStringList captions(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts.append(action->text());
    return texts;
}

// Ticks or clears the add-in's box in the Add-In Manager and presses OK.
void chooseInAddinManager(ModalDriver &driver, bool load)
{
    // Only registers the handler; it runs once the dialog is up, after this function has returned,
    // so load is captured by value. Call this before triggering the menu entry that opens the
    // dialog.
    driver.on(QStringLiteral("addinManagerDialog"), [load](QWidget &w) {
        auto *list = ModalDriver::find<QListWidget>(w, QStringLiteral("addinList"));
        // A failed ASSERT leaves only the handler, not the test that registered it.
        ASSERT_NE(list, nullptr);
        const auto items = list->findItems(kProgId, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.front()->setCheckState(load ? Qt::Checked : Qt::Unchecked);
        auto *buttons = ModalDriver::find<QDialogButtonBox>(w, QStringLiteral("buttons"));
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

// Picks the block by its description in the code block list and confirms with Ok.
void chooseBlock(ModalDriver &driver, const QString &description)
{
    // The description is copied into the handler because the caller's string may be a temporary
    // that is gone when the dialog appears.
    driver.on(QStringLiteral("frmCodeSel"), [description](QWidget &w) {
        auto *list = ModalDriver::find<ListBox>(w, QStringLiteral("lbCodeBlock"));
        ASSERT_NE(list, nullptr);
        // -1 marks "not found", since 0 is a valid row. The loop runs to the end, so of several
        // equal descriptions the last one is taken.
        std::int32_t found = -1;
        for (std::int32_t i = 0; i < list->ListCount(); ++i) {
            if (list->List(i) == description)
                found = i;
        }
        ASSERT_GE(found, 0) << description.toStdString();
        list->setListIndex(found);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
}

// Replaces the text of parameter box `index` by typing.
void typeInto(QWidget &w, int index, const QString &text)
{
    // The boxes are named like elements of a control array, so index 8 looks for "txtPar(8)".
    auto *box = ModalDriver::find<BoundTextBox>(w, QStringLiteral("txtPar(%1)").arg(index));
    ASSERT_NE(box, nullptr);
    // The typing call is given the dialog rather than the box, so the focus decides where the text
    // goes, and the selection makes it replace what is there.
    box->setFocus();
    box->selectAll();
    ModalDriver::typeText(w, text);
}

// Gives each test its own root folder with a copy of the sample project, so that saving never
// touches the samples themselves. The IDE is not started until the test calls startIde.
class EndToEnd : public testing::Test
{
protected:
    EndToEnd()
    {
        test::prepareAddinUser(env.root() + QStringLiteral("/library"));

        const QDir samples(QStringLiteral(TW_SAMPLES_DIR));
        // QFile::copy does not create folders, so the target has to exist before the loop.
        QDir().mkpath(projectFolder());
        for (const QString &name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), projectFolder() + QLatin1Char('/') + name);
        QDir().mkpath(programFolder());
    }

    QString projectFolder() const { return env.root() + QStringLiteral("/Sample"); }
    QString programFolder() const { return env.root() + QStringLiteral("/program"); }
    // The add-in's value in VB.INI: 1 loads it at start-up.
    static QString startupValue()
    {
        // The fallback "missing" tells an absent entry apart from a stored "0".
        return PrivateProfile::getString(u"Add-Ins32", kProgId, u"missing", 64,
                                         QStringLiteral("VB.INI"))
            .text;
    }

    test::TestEnvironment env;
    ScriptedMessageBox box;
    // The IDE and the add-in as twsnip-ide puts them together: the IDE goes first.
    void startIde()
    {
        // The add-in's classes are registered before the IDE is built on the same registry, so
        // they are there when the Add-In Manager loads the add-in by its ProgID.
        addin = std::make_unique<AddinModule>(box, programFolder());
        addin->registerClasses(registry);
        program = std::make_unique<IdeProgram>(box, registry);
    }

    // Members are destroyed in reverse order: program, addin, registry, then box and env. Keep
    // this order, because the program and the add-in are built on references to the members above
    // them.
    ClassRegistry registry;
    std::unique_ptr<AddinModule> addin;
    std::unique_ptr<IdeProgram> program;
};

// One continuous session: each step starts from the state the one before it left, so the steps
// can't be reordered or run alone.
TEST_F(EndToEnd, InsertsABlockBothWaysSavesItAndUnloads)
{
    startIde();
    program->start(projectFolder() + QStringLiteral("/Sample.vbp"));
    IdeMainWindow &window = program->window();
    // The submenu must be absent at first, so that finding it later proves the loading added it.
    ASSERT_EQ(window.addInsMenuAction({kSubmenu}), nullptr);

    // Loaded as the user does it: the box ticked in the Add-In Manager.
    {
        // Each step has its own driver in its own scope, so handlers of one step can't answer the
        // dialogs of the next.
        ModalDriver driver;
        chooseInAddinManager(driver, true);
        window.addInsMenuAction({QStringLiteral("Add-In Manager...")})->trigger();
    }
    EXPECT_EQ(window.addinManager().loaded(), QStringList{kProgId});
    EXPECT_EQ(startupValue(), QStringLiteral("1"));
    QAction *submenu = window.addInsMenuAction({kSubmenu});
    ASSERT_NE(submenu, nullptr);
    ASSERT_NE(submenu->menu(), nullptr);
    EXPECT_EQ(captions(*submenu->menu()),
              (QStringList{"Insert Code...", "CodeBlocks...", "Options...", "About..."}));
    QAction *insertCode = window.addInsMenuAction({kSubmenu, QStringLiteral("Insert Code...")});
    ASSERT_NE(insertCode, nullptr);

    CodeWindow *code = window.codeWindow(QStringLiteral("frmOrders"));
    ASSERT_NE(code, nullptr);
    // The expected texts below are all built from these two constants, so the test stops here if
    // the sample's code differs from them.
    ASSERT_EQ(code->toPlainText(), kDeclarations + kProcedures);

    // After the declarations.
    {
        ModalDriver driver;
        // Two dialogs follow each other from one trigger: the block list, then the parameters.
        // Both handlers must be in place before the trigger.
        chooseBlock(driver, QStringLiteral("Error handler for a Sub"));
        driver.on(QStringLiteral("frmPars"), [](QWidget &w) {
            // Box 0 takes the procedure's name and box 8 the module's name; the function block
            // also uses box 1 for its return type. btnComm(2) inserts after the declarations,
            // btnComm(1) at the cursor.
            typeInto(w, 0, QStringLiteral("SaveOrders"));
            typeInto(w, 8, QStringLiteral("frmOrders"));
            ModalDriver::click(w, QStringLiteral("btnComm(2)"));
        });
        insertCode->trigger();
        // Nothing pending means that both dialogs really appeared; a handler that was never called
        // would otherwise go unnoticed.
        EXPECT_EQ(driver.pending(), 0u);
    }
    // The "\n" after the block is the line end that keeps "End Sub" apart from the "Private Sub
    // Form_Load()" that follows.
    const QString afterFirst = kDeclarations + joined(kSubBlock, "\n") + "\n" + kProcedures;
    EXPECT_EQ(code->toPlainText(), afterFirst);
    EXPECT_EQ(window.activeCodeWindow(), code);
    EXPECT_TRUE(code->component()->isModified());

    // At the cursor, through the clipboard and the Ctrl+V posted to the code window.
    code->moveCursor(QTextCursor::End);
    {
        ModalDriver driver;
        chooseBlock(driver, QStringLiteral("Error handler for a Function"));
        driver.on(QStringLiteral("frmPars"), [](QWidget &w) {
            typeInto(w, 0, QStringLiteral("OrderTotal"));
            typeInto(w, 1, QStringLiteral("Currency"));
            typeInto(w, 8, QStringLiteral("frmOrders"));
            ModalDriver::click(w, QStringLiteral("btnComm(1)"));
        });
        insertCode->trigger();
        EXPECT_EQ(driver.pending(), 0u);
    }
    // The pasted block adds no line end of its own, so the code now ends with "End Function".
    const QString afterBoth = afterFirst + joined(kFunctionBlock, "\n");
    // The posted Ctrl+V is handled only when the event loop runs, so the text may still be
    // unchanged when the trigger returns. Waiting for any change first lets the next check show
    // the full difference if the text is wrong.
    EXPECT_TRUE(QTest::qWaitFor([&] { return code->toPlainText() != afterFirst; }));
    EXPECT_EQ(code->toPlainText(), afterBoth);
    // The clipboard holds "\r\n" between the lines, while the code window gives the same block
    // back with "\n".
    EXPECT_EQ(QApplication::clipboard()->text(), joined(kFunctionBlock, "\r\n"));

    // Saved: the code part carries both blocks, the form description is as it was.
    ASSERT_TRUE(window.saveAll());
    EXPECT_FALSE(code->component()->isModified());
    const QByteArray original = bytesOf(QStringLiteral(TW_SAMPLES_DIR "/frmOrders.frm"));
    const QByteArray saved = bytesOf(projectFolder() + QStringLiteral("/frmOrders.frm"));
    // Splits the file at the first line of its code. The position must be above 0, or there would
    // be no form description in front of it to compare.
    const qsizetype codeStart = original.indexOf("Option Explicit");
    ASSERT_GT(codeStart, 0);
    EXPECT_EQ(saved.left(codeStart), original.left(codeStart));
    // replace works in place, so it is applied to a copy of the constant afterBoth. The file must
    // have "\r\n" throughout, inserted blocks included.
    EXPECT_EQ(saved.mid(codeStart), QString(afterBoth).replace("\n", "\r\n").toUtf8());
    // Saving everything must leave the files that were not edited the same byte for byte.
    for (const char *name : {"basFormat.bas", "COrderList.cls", "Sample.vbp"}) {
        EXPECT_EQ(bytesOf(projectFolder() + '/' + name),
                  bytesOf(QStringLiteral(TW_SAMPLES_DIR "/") + name))
            << name;
    }

    // Unloaded through the Add-In Manager: the submenu goes with it.
    {
        ModalDriver driver;
        chooseInAddinManager(driver, false);
        window.addInsMenuAction({QStringLiteral("Add-In Manager...")})->trigger();
    }
    EXPECT_TRUE(window.addinManager().loaded().isEmpty());
    EXPECT_EQ(window.addInsMenuAction({kSubmenu}), nullptr);
    // The manager's own entry and the textless one after it remain. The caption has an "&" that
    // the lookups above leave out, so addInsMenuAction matches without it.
    EXPECT_EQ(captions(*window.addInsMenu()), (QStringList{"&Add-In Manager...", QString()}));
    // Unloading keeps the entry and sets it to "0" instead of removing it, since a removed one
    // would read as "missing".
    EXPECT_EQ(startupValue(), QStringLiteral("0"));

    // Everything was saved, so closing must succeed without a question about changes.
    EXPECT_TRUE(window.close());
    // Covers the whole session, because the IDE and the add-in share this message box: no step may
    // have shown a message.
    EXPECT_TRUE(box.shown().empty());
}

} // namespace
} // namespace tw::host
