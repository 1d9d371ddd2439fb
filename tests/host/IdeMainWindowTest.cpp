#include "host/ui/IdeMainWindow.h"
#include "FakeAddin.h"
#include "HostTestFiles.h"
#include "host/addins/AddinManager.h"
#include "host/addins/RegistryAddinFactory.h"
#include "host/ide/IdeApplication.h"
#include "host/project/Project.h"
#include "host/ui/AddinManagerDialog.h"
#include "host/ui/CodeWindow.h"
#include "host/ui/ProjectWindow.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/dialogs/DialogFonts.h"
#include "platform/runtime/MessageBox.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QListWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

const QString kTitle = QStringLiteral("Snipvault IDE");

class IdeMainWindowTest : public testing::Test
{
protected:
    IdeMainWindowTest()
    {
        registry.registerClass(QStringLiteral("Fake.Connect"), [this] {
            return std::make_shared<test::FakeAddin>(journal, test::FakeAddin::Script{});
        });
        // A copy of the sample project, so that saving touches nothing of the source tree.
        const QDir samples(QStringLiteral(TW_SAMPLES_DIR));
        QDir().mkpath(projectFolder());
        for (const QString &name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), projectFolder() + QLatin1Char('/') + name);
    }
    ~IdeMainWindowTest() override { box.clear(); }

    QString projectFolder() const { return env.root() + QStringLiteral("/Sample"); }
    QString projectFile() const { return projectFolder() + QStringLiteral("/Sample.vbp"); }
    QString sample(const QString &name) const
    {
        return QStringLiteral(TW_SAMPLES_DIR) + QLatin1Char('/') + name;
    }
    // Runs `action` on the modal dialog that the next call opens.
    template <typename Dialog, typename Action> void onModal(Action action)
    {
        QTimer::singleShot(0, [action] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(*dialog);
        });
    }

    tw::test::TestEnvironment env;
    ScriptedMessageBox box;
    std::shared_ptr<test::AddinJournal> journal = std::make_shared<test::AddinJournal>();
    ClassRegistry registry;
    RegistryAddinFactory factory{registry};
    IdeMainWindow window{box, factory};
};

TEST_F(IdeMainWindowTest, OpensTheProjectWithItsComponentsAndTheFirstCodeWindow)
{
    ASSERT_TRUE(window.openProject(projectFile()));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Sample - Snipvault IDE[*]"));
    QListWidget *list = window.projectWindow()->list();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("frmOrders (frmOrders.frm)"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("basFormat (basFormat.bas)"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("COrderList (COrderList.cls)"));

    CodeWindow *form = window.activeCodeWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->component()->name(), QStringLiteral("frmOrders"));
    EXPECT_TRUE(form->toPlainText().startsWith("Option Explicit\n\nPrivate mOrders As COrderList"));
    EXPECT_TRUE(box.shown().empty());
}

// Code lines up in columns only in a fixed-pitch font; it is as tall as the add-in's dialogs,
// whose template box shows the same code.
TEST_F(IdeMainWindowTest, CodeWindowsShowCodeInAFixedPitchFont)
{
    ASSERT_TRUE(window.openProject(projectFile()));
    CodeWindow *code = window.activeCodeWindow();
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(QFontInfo(code->font()).fixedPitch())
        << QFontInfo(code->font()).family().toStdString();
    EXPECT_EQ(code->font(), codeFont(TwipsScale::forScreen()));
    EXPECT_TRUE(QFontInfo(code->document()->defaultFont()).fixedPitch());
    EXPECT_EQ(code->tabStopDistance(), code->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
}

TEST_F(IdeMainWindowTest, ProjectWindowListsControlsPagesDocumentsAndDesigners)
{
    const QDir fixtures(QStringLiteral(TW_HOST_FIXTURES_DIR "/controls"));
    const QString folder = env.root() + QStringLiteral("/Controls");
    QDir().mkpath(folder);
    for (const QString &name : fixtures.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(fixtures.filePath(name), folder + QLatin1Char('/') + name));

    ASSERT_TRUE(window.openProject(folder + QStringLiteral("/Controls.vbp")));
    EXPECT_TRUE(box.shown().empty());
    QStringList items;
    for (int row = 0; row < window.projectWindow()->list()->count(); ++row)
        items.append(window.projectWindow()->list()->item(row)->text());
    EXPECT_EQ(items,
              (QStringList{"Gauge (Gauge.ctl)", "GaugePage (GaugePage.pag)", "Viewer (Viewer.dob)",
                           "Orders (Orders.Dsr)", "basShared (basShared.bas)"}));
    CodeWindow *designer = window.openCodeWindow(QStringLiteral("Orders"));
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(designer->toPlainText(), QStringLiteral("Option Explicit\n"));
}

TEST_F(IdeMainWindowTest, InsertFileGoesAfterTheDeclarationsOfTheFirstSelectedComponent)
{
    ASSERT_TRUE(window.openProject(projectFile()));
    // Selected in the order class, module: item 0 is the one higher in the list.
    window.projectWindow()->select(
        {window.activeProject()->components()[2], window.activeProject()->components()[1]});
    const QString block = env.root() + QStringLiteral("/block.txt");
    tw::test::writeFile(block, "Public Const MAX_ORDERS = 99\r\n");

    const auto selected = window.application()->ActiveProject()->GetSelectedComponents();
    ASSERT_EQ(selected->Count(), 2);
    selected->Item(0)->InsertFile(block);

    CodeWindow *module = window.codeWindow(QStringLiteral("basFormat"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(window.activeCodeWindow(), module);
    EXPECT_EQ(module->toPlainText(),
              QStringLiteral("Option Explicit\n\n' Text helpers shared by the forms of the sample "
                             "project.\nPublic Const APP_NAME = \"Sample\"\n\nPrivate Declare "
                             "Function GetTickCount Lib \"kernel32\" () As Long\n\nPublic Const "
                             "MAX_ORDERS = 99\nPublic Function FormatOrder(ByVal nNumber As Long, "
                             "ByVal sItem As String) As String\n    FormatOrder = Format$(nNumber, "
                             "\"000\") & \"  \" & sItem\nEnd Function\n"));
    EXPECT_TRUE(window.isWindowModified());
    EXPECT_EQ(window.projectWindow()->list()->item(1)->text(),
              QStringLiteral("basFormat (basFormat.bas) *"));

    ASSERT_TRUE(window.saveAll());
    const QByteArray saved = test::readBytes(projectFolder() + QStringLiteral("/basFormat.bas"));
    EXPECT_TRUE(saved.contains("\r\n\r\nPublic Const MAX_ORDERS = 99\r\nPublic Function"));
    EXPECT_TRUE(saved.startsWith("Attribute VB_Name = \"basFormat\"\r\nOption Explicit\r\n"));
    // The others were not touched.
    for (const char *name : {"frmOrders.frm", "COrderList.cls", "Sample.vbp"})
        EXPECT_EQ(test::readBytes(projectFolder() + '/' + name), test::readBytes(sample(name)));
    EXPECT_FALSE(window.isWindowModified());
}

TEST_F(IdeMainWindowTest, SetFocusGivesTheCodeWindowTheKeyboardAndCtrlVPastes)
{
    window.show();
    ASSERT_TRUE(window.openProject(projectFile()));
    CodeWindow *cls = window.openCodeWindow(QStringLiteral("COrderList"));
    window.projectWindow()->list()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("' pasted\r\n' twice\r\n"));

    window.application()->ActiveProject()->GetActiveForm()->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), cls);

    cls->moveCursor(QTextCursor::Start);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(cls->toPlainText().startsWith("' pasted\n' twice\nOption Explicit\n"));
    EXPECT_TRUE(cls->component()->isModified());
}

TEST_F(IdeMainWindowTest, MissingComponentIsNamedAndTheRestOpens)
{
    QFile::remove(projectFolder() + QStringLiteral("/basFormat.bas"));
    ASSERT_TRUE(window.openProject(projectFile()));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0],
              (ScriptedMessageBox::Shown{
                  QStringLiteral("Some files of the project 'Sample' could not be opened:\r\n\r\n"
                                 "basFormat.bas: the file was not found\r\n\r\nThe rest of the "
                                 "project is open."),
                  48, kTitle}));
    EXPECT_EQ(window.projectWindow()->list()->count(), 2);
}

TEST_F(IdeMainWindowTest, ReadOnlyFileOnSaveIsReportedAndTheChangesStay)
{
    ASSERT_TRUE(window.openProject(projectFile()));
    const QString path = projectFolder() + QStringLiteral("/frmOrders.frm");
    window.activeCodeWindow()->component()->insertAfterDeclarations(QStringLiteral("Dim x\n"));
    QFile::setPermissions(path, QFile::ReadOwner);

    EXPECT_FALSE(window.save());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0],
              (ScriptedMessageBox::Shown{QStringLiteral("The file '%1' could not be saved: the "
                                                        "file is read-only.\r\nThe changes are "
                                                        "kept in the code window of frmOrders.")
                                             .arg(path),
                                         48, kTitle}));
    EXPECT_TRUE(window.activeCodeWindow()->toPlainText().contains("Dim x\n"));
    EXPECT_EQ(test::readBytes(path), test::readBytes(sample(QStringLiteral("frmOrders.frm"))));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// A form cut short inside its description: code that would be read back as part of it is not
// saved, and the message names the file and the line of the block.
TEST_F(IdeMainWindowTest, CodeThatWouldJoinAnUnendedDescriptionIsNotSaved)
{
    const QString path = projectFolder() + QStringLiteral("/frmOrders.frm");
    const QByteArray form = test::readBytes(sample(QStringLiteral("frmOrders.frm")));
    const QByteArray cut = form.first(form.indexOf("   Height"));
    tw::test::writeFile(path, cut);
    ASSERT_TRUE(window.openProject(projectFile()));
    window.activeCodeWindow()->component()->insertAfterDeclarations(QStringLiteral("x = 1\n"));

    EXPECT_FALSE(window.save());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0],
              (ScriptedMessageBox::Shown{
                  QStringLiteral("The file '%1' could not be saved: the description block that "
                                 "begins on line 2 has no \"End\", so the code would be read "
                                 "back as part of it.\r\nThe changes are kept in the code window "
                                 "of frmOrders.")
                      .arg(path),
                  48, kTitle}));
    EXPECT_EQ(window.activeCodeWindow()->toPlainText(), QStringLiteral("x = 1\n"));
    EXPECT_EQ(test::readBytes(path), cut);
}

TEST_F(IdeMainWindowTest, ClosingAsksAboutUnsavedChangesAndUnloadsTheAddins)
{
    window.show();
    ASSERT_TRUE(window.openProject(projectFile()));
    ASSERT_TRUE(window.addinManager().load(QStringLiteral("Fake.Connect")));
    window.activeCodeWindow()->component()->insertAfterDeclarations(QStringLiteral("Dim x\n"));

    box.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(box.shown().back(),
              (ScriptedMessageBox::Shown{
                  QStringLiteral("Save changes to the following files?\r\n\r\nfrmOrders.frm"), 35,
                  kTitle}));
    EXPECT_EQ(journal->calls, QStringList{"ConnectAddIn"});

    box.answer(MsgAnswer::No);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(journal->calls, (QStringList{"ConnectAddIn", "DisconnectAddIn(0)", "released"}));
    EXPECT_EQ(test::readBytes(projectFolder() + QStringLiteral("/frmOrders.frm")),
              test::readBytes(sample(QStringLiteral("frmOrders.frm"))));
}

TEST_F(IdeMainWindowTest, ClosingWhileADialogIsOpenIsRefused)
{
    window.show();
    ASSERT_TRUE(window.addinManager().load(QStringLiteral("Fake.Connect")));
    bool closed = true;
    onModal<AddinManagerDialog>([&](AddinManagerDialog &dialog) {
        closed = window.close();
        dialog.reject();
    });
    window.showAddinManager();
    EXPECT_FALSE(closed);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0],
              (ScriptedMessageBox::Shown{
                  QStringLiteral("Close the open dialog before you close the IDE."), 48, kTitle}));
    EXPECT_EQ(journal->calls, QStringList{"ConnectAddIn"});
}

TEST_F(IdeMainWindowTest, AddinManagerLoadsTheCheckedAddinWhoseMenuThenWorks)
{
    tw::test::writeFile(env.windowsFolder() + QStringLiteral("/VB.INI"),
                        "[Add-Ins32]\r\nFake.Connect=0\r\n");
    QStringList listed;
    onModal<AddinManagerDialog>([&](AddinManagerDialog &dialog) {
        for (int row = 0; row < dialog.list()->count(); ++row)
            listed.append(dialog.list()->item(row)->text());
        dialog.setChecked(QStringLiteral("Fake.Connect"), true);
        dialog.accept();
    });
    window.showAddinManager();
    EXPECT_EQ(listed, QStringList{"Fake.Connect"});
    EXPECT_EQ(window.addinManager().loaded(), QStringList{"Fake.Connect"});
    EXPECT_EQ(test::readBytes(env.windowsFolder() + QStringLiteral("/VB.INI")),
              "[Add-Ins32]\r\nFake.Connect=1\r\n");

    QAction *run = window.addInsMenuAction({QStringLiteral("Fake"), QStringLiteral("Run")});
    ASSERT_NE(run, nullptr);
    run->trigger();
    EXPECT_EQ(journal->clicks, 1);
}

} // namespace
} // namespace tw::host
