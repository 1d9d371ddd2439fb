#include "editor/frmCodeBlocks.h"
#include "addin/AddinServices.h"
#include "addin/MenuItemCode.h"
#include "addin/twSnip.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "data/TeamSchema.h"
#include "main/AddinForms.h"
#include "platform/database/BoundField.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataAction.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/BoundCheckBox.h"
#include "platform/dialogs/BoundMultiLineTextBox.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/CodeBlockFile.h"
#include "platform/dialogs/DataControl.h"
#include "platform/dialogs/DialogFonts.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/Label.h"
#include "platform/profile/SettingsStore.h"
#include "support/BackendLibrary.h"
#include "support/ModalDriver.h"
#include "support/RecordingHost.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

namespace EditMode = dao::EditMode;
using Shown = ScriptedMessageBox::Shown;

const QString kEditor = QStringLiteral("frmCodeBlocks");
const Shown kDescriptionMissing{QStringLiteral("Description missing!"), 48,
                                QStringLiteral("Tarrowind Snipvault")};
const Shown kCannotLoad{QStringLiteral("Error initializing form.Cannot load"), 48,
                        QStringLiteral("Tarrowind Snipvault 32 for VB4")};

DataControl &data1(QWidget &w)
{
    return *ModalDriver::find<DataControl>(w, QStringLiteral("Data1"));
}

QString text(QWidget &w, const QString &box)
{
    if (auto *memo = qobject_cast<BoundMultiLineTextBox *>(w.findChild<QWidget *>(box)))
        return memo->text();
    return ModalDriver::find<BoundTextBox>(w, box)->text();
}

// A move through one of Data1's own buttons: btnFirst, btnPrevious, btnNext, btnLast.
void navigate(QWidget &w, const char *button)
{
    data1(w).findChild<QToolButton *>(QString::fromLatin1(button))->click();
}

// Types into a box as a user does: click into it, then type; `replace` selects the old text
// first, so that an empty `typed` clears the box.
void typeInto(QWidget &w, const QString &box, const QString &typed, bool replace)
{
    QWidget *control = ModalDriver::find<QWidget>(w, box);
    control->setFocus();
    if (replace) {
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Delete);
    } else if (qobject_cast<QPlainTextEdit *>(control) != nullptr) {
        QTest::keyClick(control, Qt::Key_End, Qt::ControlModifier);
    } else {
        QTest::keyClick(control, Qt::Key_End);
    }
    QTest::keyClicks(control, typed);
}

// Every write to the table is recorded, so that a test sees how often a row was saved.
QStringList writeLog(Backend backend)
{
    if (backend == Backend::Sqlite) {
        QStringList statements{
            QStringLiteral("CREATE TABLE writes (n INTEGER PRIMARY KEY, what TEXT)")};
        for (const char *kind : {"INSERT", "UPDATE"}) {
            statements << QStringLiteral("CREATE TRIGGER \"log %1\" AFTER %1 ON CodeBlocks BEGIN "
                                         "INSERT INTO writes (what) VALUES ('%2 ' || "
                                         "new.\"id code\" || ' ' || ifnull(new.description, "
                                         "'<null>') || ' env ' || ifnull(new.env, '<null>')); END")
                              .arg(QString::fromLatin1(kind), QString::fromLatin1(kind).toLower());
        }
        return statements;
    }
    return {QStringLiteral("CREATE TABLE writes (n serial PRIMARY KEY, what text)"),
            QStringLiteral("CREATE FUNCTION log_write() RETURNS trigger LANGUAGE plpgsql AS $$ "
                           "BEGIN INSERT INTO writes (what) VALUES (lower(TG_OP) || ' ' || "
                           "new.\"id code\" || ' ' || coalesce(new.description, '<null>') || "
                           "' env ' || coalesce(new.env::text, '<null>')); RETURN NULL; END $$"),
            // On the server the table is a view over the blocks' own table, where rows are written.
            QStringLiteral("CREATE TRIGGER log_write AFTER INSERT OR UPDATE ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION log_write()")
                .arg(TeamSchema::blocksTable())};
}

// The editor opened from the add-in's menu on a library of three listed blocks and one hidden,
// on the given backend.
class frmCodeBlocksFixture : public ::testing::Test
{
protected:
    explicit frmCodeBlocksFixture(Backend backend) : library(backend, env)
    {
        library.createBlocks(CodeBlockFile::blocks(3, 1));
        library.run(writeLog(backend));
        SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                             DatabaseLocation::writeKey(), folder);
        snip->ConnectAddIn(host.application());
    }
    ~frmCodeBlocksFixture() override
    {
        snip->DisconnectAddIn(0);
        gVBInst.reset();
    }

    // The road of the menu command: AfterClick, Display, and the instance destroyed.
    void openEditor()
    {
        host.click(QStringLiteral("Tarrowind Snipvault"), QStringLiteral("CodeBlocks..."));
    }

    QStringList writes() const
    {
        const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
        const auto rs = db->OpenRecordset(QStringLiteral("select what from writes order by n"));
        QStringList result;
        while (rs->RecordCount() > 0 && !rs->Eof()) {
            result << rs->Collect(QStringLiteral("what")).toText();
            rs->MoveNext();
        }
        db->Close();
        return result;
    }
    // The Insert Code list as the connect object's open database gives it.
    QStringList insertCodeList() const
    {
        const auto rs = snip->Db()->OpenRecordset(CodeBlockSources::insertCodeList());
        QStringList result;
        while (rs->RecordCount() > 0 && !rs->Eof()) {
            result << rs->Collect(QStringLiteral("Description")).toText();
            rs->MoveNext();
        }
        rs->Close();
        return result;
    }

    TestEnvironment env;
    BackendLibrary library;
    const QString folder = library.setting();
    const QString path = library.name();
    FormTestServices fake;
    FormInstances forms{fake.services()};
    AddinForms dialogs{forms};
    HelpFile helpFile;
    AddinServices services{fake.messages, dialogs, QString(), helpFile};
    RecordingHost host;
    std::shared_ptr<twSnip> snip = std::make_shared<twSnip>(services);
    ModalDriver driver;
};

// The editor on a library on either backend.
class frmCodeBlocksTest : public frmCodeBlocksFixture, public testing::WithParamInterface<Backend>
{
protected:
    frmCodeBlocksTest() : frmCodeBlocksFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Backends, frmCodeBlocksTest,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

// Folders only: a folder's separator and its file are the cases (the server's case is the
// location check's).
class frmCodeBlocksOnAFolder : public frmCodeBlocksFixture
{
protected:
    frmCodeBlocksOnAFolder() : frmCodeBlocksFixture(Backend::Sqlite) {}
};

// The template is code: the box shows it in a fixed-pitch font as tall as the dialog's own, while
// every other control keeps the dialog font.
TEST_P(frmCodeBlocksTest, TheTemplateBoxShowsCodeInAFixedPitchFont)
{
    driver.on(kEditor, [](QWidget &w) {
        auto &window = static_cast<FormWindow &>(w);
        const QFont font = ModalDriver::find<QWidget>(w, QStringLiteral("Text2"))->font();
        EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
        EXPECT_EQ(font, codeFont(window.scale()));
        EXPECT_LE(QFontMetrics(font).height(), QFontMetrics(window.font()).height());
        EXPECT_FALSE(QFontInfo(ModalDriver::find<QWidget>(w, QStringLiteral("description"))->font())
                         .fixedPitch());
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
}

TEST_P(frmCodeBlocksTest, LayoutSettingsAndTheFirstRow)
{
    driver.on(kEditor, [this](QWidget &w) {
        auto &window = static_cast<FormWindow &>(w);
        const TwipsScale &scale = window.scale();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("CodeBlocks"));
        EXPECT_FALSE(w.windowIcon().isNull());
        EXPECT_EQ(w.size(), scale.toPixels(TwipsSize{7965, 6045}));
        EXPECT_EQ(window.helpContextId(), 1043);

        std::vector<std::pair<QString, TwipsRect>> places{
            {QStringLiteral("Label1"), {36, 180, 1524, 264}},
            {QStringLiteral("description"), {1620, 180, 3108, 288}},
            {QStringLiteral("Text2"), {36, 612, 4728, 4980}},
            {QStringLiteral("Check1"), {4824, 648, 1524, 336}},
            {QStringLiteral("btnComm(0)"), {6732, 36, 1200, 444}},
            {QStringLiteral("btnComm(1)"), {6732, 504, 1200, 444}},
            {QStringLiteral("Data1"), {72, 5724, 2352, 300}},
        };
        const int tops[] = {1188, 1512, 1836, 2160, 2520, 2844, 3168, 3492};
        for (int i = 0; i < 8; ++i) {
            places.push_back({QStringLiteral("Label2(%1)").arg(i), {4824, tops[i] + 36, 948, 264}});
            places.push_back({QStringLiteral("txtPar(%1)").arg(i), {5868, tops[i], 2064, 300}});
            EXPECT_EQ(ModalDriver::find<Label>(w, QStringLiteral("Label2(%1)").arg(i))->caption(),
                      QStringLiteral("Par %1").arg(i + 1));
        }
        for (const auto &[name, place] : places) {
            QWidget *control = ModalDriver::find<QWidget>(w, name);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->geometry(), scale.toPixels(place)) << name.toStdString();
        }
        EXPECT_EQ(ModalDriver::find<Label>(w, QStringLiteral("Label1"))->caption(),
                  QStringLiteral("Description"));
        EXPECT_EQ(ModalDriver::find<BoundCheckBox>(w, QStringLiteral("Check1"))->text(),
                  QStringLiteral("&Has params"));
        EXPECT_EQ(ModalDriver::find<QPushButton>(w, QStringLiteral("btnComm(0)"))->text(),
                  QStringLiteral("&Ok"));
        EXPECT_EQ(window.defaultButton()->objectName(), QStringLiteral("btnComm(1)"));
        EXPECT_EQ(window.defaultButton()->text(), QStringLiteral("&Cancel Editing"));
        EXPECT_EQ(window.cancelButton(), nullptr);
        QStringList order;
        for (QWidget *control : window.tabSequence())
            order << control->objectName();
        EXPECT_EQ(order, QStringList({"btnComm(0)", "description", "txtPar(0)", "txtPar(1)",
                                      "txtPar(2)", "txtPar(3)", "txtPar(4)", "txtPar(5)",
                                      "txtPar(6)", "txtPar(7)", "Check1", "Text2", "btnComm(1)"}));
        EXPECT_EQ(w.focusWidget()->objectName(), QStringLiteral("btnComm(0)"));

        DataControl &data = data1(w);
        EXPECT_EQ(data.Caption(), QStringLiteral("Data1"));
        EXPECT_EQ(data.DatabaseName(), path);
        EXPECT_EQ(data.RecordSource(), QStringLiteral("select * from [codeblocks] where env=1"));
        EXPECT_EQ(data.eofAction(), DataControl::EofAction::AddNew);
        EXPECT_EQ(data.Recordset()->RecordCount(), 3) << "the hidden block is not listed";
        EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("Block 1"));
        EXPECT_EQ(text(w, QStringLiteral("Text2")), QStringLiteral("first 1\r\nsecond 1"));
        EXPECT_EQ(text(w, QStringLiteral("txtPar(0)")), QStringLiteral("p"));
        EXPECT_EQ(text(w, QStringLiteral("txtPar(1)")), QString());
        EXPECT_TRUE(ModalDriver::find<BoundCheckBox>(w, QStringLiteral("Check1"))->isChecked());

        ModalDriver::pressKey(w, Qt::Key_Escape); // no button answers Esc
        ModalDriver::pressKey(w, Qt::Key_F1);
        EXPECT_TRUE(w.isVisible());
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_EQ(fake.help.contexts, std::vector<int>{1043});
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_FALSE(forms.exists<frmCodeBlocks>());
}

TEST_P(frmCodeBlocksTest, AnEditedRowIsWrittenOnceWithExactlyTheTypedValues)
{
    driver.on(kEditor, [](QWidget &w) {
        navigate(w, "btnNext");
        typeInto(w, QStringLiteral("description"), QStringLiteral("Edited"), true);
        typeInto(w, QStringLiteral("txtPar(1)"), QStringLiteral("q2"), false);
        typeInto(w, QStringLiteral("Text2"), QStringLiteral(" more"), false);
        ModalDriver::find<BoundCheckBox>(w, QStringLiteral("Check1"))->click();
        EXPECT_EQ(data1(w).EditMode(), EditMode::InProgress);
        navigate(w, "btnNext");
        EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("Block 3"));
        navigate(w, "btnPrevious");
        EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("Edited"));
        EXPECT_EQ(text(w, QStringLiteral("txtPar(1)")), QStringLiteral("q2"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_EQ(writes(), QStringList({"update 2 Edited env 1"}));
    EXPECT_EQ(CodeBlockFile::field(path, 2, QStringLiteral("code")),
              Variant("first 2\r\nsecond 2 more"));
    EXPECT_EQ(CodeBlockFile::field(path, 2, QStringLiteral("par1")), Variant("p"));
    EXPECT_EQ(CodeBlockFile::field(path, 2, QStringLiteral("par2")), Variant("q2"));
    EXPECT_EQ(CodeBlockFile::field(path, 2, QStringLiteral("fields")), Variant(true));
    EXPECT_EQ(CodeBlockFile::field(path, 2, QStringLiteral("last par1 val")), Variant("v2"));
    EXPECT_TRUE(fake.messages.shown().empty());
}

TEST_P(frmCodeBlocksTest, CancelEditingBringsBackTheStoredRowAndChangesNothingWhileBrowsing)
{
    driver.on(kEditor, [](QWidget &w) {
        ModalDriver::click(w, QStringLiteral("btnComm(1)")); // only browsing
        EXPECT_EQ(data1(w).EditMode(), EditMode::None);
        typeInto(w, QStringLiteral("description"), QStringLiteral(" changed"), false);
        typeInto(w, QStringLiteral("txtPar(0)"), QString(), true);
        ModalDriver::find<BoundCheckBox>(w, QStringLiteral("Check1"))->click();
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
        EXPECT_EQ(data1(w).EditMode(), EditMode::None);
        EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("Block 1"));
        EXPECT_EQ(text(w, QStringLiteral("txtPar(0)")), QStringLiteral("p"));
        EXPECT_TRUE(ModalDriver::find<BoundCheckBox>(w, QStringLiteral("Check1"))->isChecked());
        navigate(w, "btnLast");
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_TRUE(fake.messages.shown().empty());
}

// The next button on the last row adds a block: validated as an addition, then stamped with
// env = 1 when it has become current, and written when it is left.
TEST_P(frmCodeBlocksTest, ABlockAddedOnTheLastRowIsListedEverywhere)
{
    EXPECT_EQ(insertCodeList(), QStringList({"Block 1", "Block 2", "Block 3"}));
    driver.on(kEditor, [](QWidget &w) {
        navigate(w, "btnLast");
        navigate(w, "btnNext");
        EXPECT_EQ(data1(w).EditMode(), EditMode::Add);
        EXPECT_EQ(data1(w).Recordset()->Collect(QStringLiteral("env")), Variant(std::int16_t(1)));
        EXPECT_EQ(text(w, QStringLiteral("description")), QString());
        EXPECT_FALSE(ModalDriver::find<BoundCheckBox>(w, QStringLiteral("Check1"))->isChecked());
        typeInto(w, QStringLiteral("description"), QStringLiteral("New block"), false);
        typeInto(w, QStringLiteral("Text2"), QStringLiteral("a"), false);
        QTest::keyClick(ModalDriver::find<QWidget>(w, QStringLiteral("Text2")), Qt::Key_Return);
        QTest::keyClicks(ModalDriver::find<QWidget>(w, QStringLiteral("Text2")),
                         QStringLiteral("@<#1#>"));
        typeInto(w, QStringLiteral("txtPar(0)"), QStringLiteral("name"), false);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_EQ(writes(), QStringList({"insert 5 New block env 1"}));
    EXPECT_EQ(CodeBlockFile::field(path, 5, QStringLiteral("code")), Variant("a\r\n@<#1#>"));
    EXPECT_EQ(CodeBlockFile::field(path, 5, QStringLiteral("par1")), Variant("name"));
    EXPECT_EQ(CodeBlockFile::field(path, 5, QStringLiteral("fields")), Variant(false));
    EXPECT_EQ(insertCodeList(), QStringList({"Block 1", "Block 2", "Block 3", "New block"}));

    driver.on(kEditor, [](QWidget &w) {
        EXPECT_EQ(data1(w).Recordset()->RecordCount(), 4);
        navigate(w, "btnLast");
        EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("New block"));
        ModalDriver::closeBox(w);
    });
    openEditor();
    EXPECT_EQ(writes().size(), 1);
}

// Only the empty string is refused; the refused move keeps the new row with the focus in
// Description. A second new row after the first is left with Cancel Editing.
TEST_P(frmCodeBlocksTest, ANewRowNeedsADescriptionButBlanksWillDo)
{
    driver.on(kEditor, [this](QWidget &w) {
        navigate(w, "btnLast");
        navigate(w, "btnNext");
        typeInto(w, QStringLiteral("txtPar(0)"), QStringLiteral("x"), false);
        navigate(w, "btnNext");
        EXPECT_EQ(fake.messages.shown(), std::vector<Shown>{kDescriptionMissing});
        EXPECT_EQ(w.focusWidget()->objectName(), QStringLiteral("description"));
        EXPECT_EQ(data1(w).EditMode(), EditMode::Add);
        EXPECT_EQ(text(w, QStringLiteral("txtPar(0)")), QStringLiteral("x"));

        QTest::keyClicks(w.focusWidget(), QStringLiteral("   "));
        navigate(w, "btnNext"); // saved; another new row follows it
        EXPECT_EQ(fake.messages.shown().size(), 1u);
        EXPECT_EQ(data1(w).EditMode(), EditMode::Add);
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
        EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("   "));
        ModalDriver::click(w, QStringLiteral("btnComm(0)")); // refused once after the failure
        EXPECT_TRUE(w.isVisible());
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_EQ(fake.messages.shown(), std::vector<Shown>{kDescriptionMissing});
    EXPECT_EQ(writes(), QStringList({"insert 5     env 1"}));
    EXPECT_EQ(CodeBlockFile::field(path, 5, QStringLiteral("par1")), Variant("x"));
}

// An existing row whose description was emptied cannot be left either, not even by moving on
// from the last row, and no row is added.
TEST_P(frmCodeBlocksTest, AnEmptiedDescriptionRefusesEveryMove)
{
    driver.on(kEditor, [this](QWidget &w) {
        navigate(w, "btnLast");
        typeInto(w, QStringLiteral("description"), QString(), true);
        for (const char *button : {"btnNext", "btnFirst", "btnPrevious", "btnLast"})
            navigate(w, button);
        EXPECT_EQ(fake.messages.shown(), std::vector<Shown>(4, kDescriptionMissing));
        EXPECT_EQ(data1(w).EditMode(), EditMode::InProgress);
        EXPECT_EQ(data1(w).Recordset()->AbsolutePosition(), 2);
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)")); // refused once after the failures
        EXPECT_TRUE(w.isVisible());
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_EQ(fake.messages.shown().size(), 4u);
    EXPECT_TRUE(writes().isEmpty());
}

// Cancel Editing while adding leaves the new row without a check, whatever it holds, and the
// dialog then closes without a word.
TEST_P(frmCodeBlocksTest, CancelEditingWhileAddingLeavesNoRowAndNoMessage)
{
    struct Case
    {
        const char *description;
        const char *code;
    };
    for (const Case &c :
         {Case{"", ""}, Case{"", "typed code"}, Case{"   ", ""}, Case{"typed", "typed code"}}) {
        SCOPED_TRACE(c.description);
        driver.on(kEditor, [c](QWidget &w) {
            navigate(w, "btnLast");
            navigate(w, "btnNext");
            typeInto(w, QStringLiteral("description"), QString::fromUtf8(c.description), false);
            typeInto(w, QStringLiteral("Text2"), QString::fromUtf8(c.code), false);
            ModalDriver::click(w, QStringLiteral("btnComm(1)"));
            EXPECT_EQ(data1(w).EditMode(), EditMode::None);
            EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("Block 3"));
            ModalDriver::click(w, QStringLiteral("btnComm(0)"));
        });
        openEditor();
        EXPECT_FALSE(forms.exists<frmCodeBlocks>());
        EXPECT_TRUE(fake.messages.shown().empty());
        EXPECT_TRUE(writes().isEmpty());
        EXPECT_EQ(CodeBlockFile::count(path), 4);
    }
}

// The data control validates the row before the close request is decided: the message comes
// while the dialog is still there and the row unsaved, and the request is then refused.
TEST_P(frmCodeBlocksTest, ClosingAnEditedRowWithoutDescriptionKeepsTheDialogOpen)
{
    const std::vector<std::pair<const char *, std::function<void(QWidget &)>>> closers{
        {"Ok", [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(0)")); }},
        {"close box", [](QWidget &w) { ModalDriver::closeBox(w); }},
        {"Alt+O", [](QWidget &w) { QTest::keyClick(&w, Qt::Key_O, Qt::AltModifier); }},
    };
    for (const auto &[name, close] : closers) {
        SCOPED_TRACE(name);
        fake.messages.clear();
        const QString stored =
            CodeBlockFile::field(path, 1, QStringLiteral("description")).toText();
        QStringList atMessage;
        fake.messages.onShow = [&](const Shown &) {
            QWidget *w = QApplication::activeModalWidget();
            atMessage << (w != nullptr && w->isVisible() ? "open" : "gone")
                      << CodeBlockFile::field(path, 1, QStringLiteral("description")).toText();
        };
        driver.on(kEditor, [close](QWidget &w) {
            typeInto(w, QStringLiteral("description"), QString(), true);
            close(w);
        });
        driver.on(kEditor, [this, close, typed = QString::fromUtf8(name)](QWidget &w) {
            // An access key clicks its button a moment later.
            QElapsedTimer waited;
            waited.start();
            while (fake.messages.shown().empty() && waited.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.focusWidget()->objectName(), QStringLiteral("description"));
            EXPECT_EQ(data1(w).EditMode(), EditMode::InProgress);
            QTest::keyClicks(w.focusWidget(), typed);
            close(w);
        });
        openEditor();
        fake.messages.onShow = nullptr;
        EXPECT_EQ(fake.messages.shown(), std::vector<Shown>{kDescriptionMissing});
        EXPECT_EQ(atMessage, QStringList({QStringLiteral("open"), stored}));
        EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("description")),
                  Variant(QString::fromUtf8(name)));
    }
    EXPECT_EQ(writes(), QStringList({"update 1 Ok env 1", "update 1 close box env 1",
                                     "update 1 Alt+O env 1"}));
}

// Enter runs the default button, Cancel Editing, from a single-line box or the check box; in
// the code box it starts a new line. Ok answers its access key.
TEST_P(frmCodeBlocksTest, EnterRunsCancelEditingAndOkNeedsItsAccessKey)
{
    driver.on(kEditor, [](QWidget &w) {
        typeInto(w, QStringLiteral("description"), QStringLiteral("X"), false);
        ModalDriver::pressKey(w, Qt::Key_Return);
        EXPECT_EQ(text(w, QStringLiteral("description")), QStringLiteral("Block 1"));
        ModalDriver::find<BoundCheckBox>(w, QStringLiteral("Check1"))->setFocus();
        QTest::keyClick(w.focusWidget(), Qt::Key_Space);
        EXPECT_EQ(data1(w).EditMode(), EditMode::InProgress);
        ModalDriver::pressKey(w, Qt::Key_Enter);
        EXPECT_EQ(data1(w).EditMode(), EditMode::None);
        EXPECT_TRUE(w.isVisible());

        typeInto(w, QStringLiteral("Text2"), QString(), false);
        ModalDriver::pressKey(w, Qt::Key_Return);
        QTest::keyClicks(w.focusWidget(), QStringLiteral("third"));
        EXPECT_EQ(text(w, QStringLiteral("Text2")), QStringLiteral("first 1\r\nsecond 1\r\nthird"));
        QTest::keyClick(&w, Qt::Key_O, Qt::AltModifier);
    });
    openEditor();
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_EQ(writes(), QStringList({"update 1 Block 1 env 1"}));
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("code")),
              Variant("first 1\r\nsecond 1\r\nthird"));
}

// A load that fails shows its message, the dialog closes and Display returns normally.
TEST_F(frmCodeBlocksOnAFolder, ALoadThatFailsSaysSoAndCloses)
{
    struct Case
    {
        const char *name;
        QString folder;
        bool connected;
    };
    // A folder of its own, so that the file named like its path stays in the test's folder.
    const QString own = env.root() + QStringLiteral("/library/");
    QDir().mkpath(own);
    QFile::copy(path, own + QStringLiteral("twsnip32.mdb"));
    const QString bare = own.chopped(1);
    const Case cases[] = {
        {"a folder without its trailing separator", bare, true},
        {"a folder without the file", env.root() + QStringLiteral("/empty/"), true},
        {"no connect object", folder, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.messages.clear();
        auto other = std::make_shared<twSnip>(services);
        SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                             DatabaseLocation::writeKey(), c.folder);
        other->LoadSettings(); // the check's own messages are not this test's business
        fake.messages.clear();
        dialogs.display(MenuItemCode::CodeBlocks, c.connected ? other : nullptr);
        dialogs.destroy(MenuItemCode::CodeBlocks);
        EXPECT_EQ(fake.messages.shown(), std::vector<Shown>{kCannotLoad});
        EXPECT_FALSE(forms.exists<frmCodeBlocks>());
    }
    // The path rule inserts nothing: a file named like the folder's path plus the file name is
    // the one opened.
    QFile::copy(path, bare + QStringLiteral("twsnip32.mdb"));
    SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                         DatabaseLocation::writeKey(), bare);
    auto other = std::make_shared<twSnip>(services);
    other->LoadSettings();
    fake.messages.clear();
    driver.on(kEditor, [&](QWidget &w) {
        EXPECT_EQ(data1(w).DatabaseName(), bare + QStringLiteral("twsnip32.mdb"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    dialogs.display(MenuItemCode::CodeBlocks, other);
    dialogs.destroy(MenuItemCode::CodeBlocks);
    EXPECT_TRUE(fake.messages.shown().empty());
}

// The editor, a second editor and the parameters dialog each bind their own connection to one
// file, beside the connect object's open database: every save is committed at once, only the
// fields that changed are written, and nobody meets a lock.
TEST_P(frmCodeBlocksTest, SeveralDataControlsOnOneFileLoseNoUpdate)
{
    const auto list = snip->Db()->OpenRecordset(CodeBlockSources::insertCodeList());
    EXPECT_EQ(list->Collect(QStringLiteral("description")), Variant("Block 1"));

    dao::DataControlModel secondEditor;
    dao::BoundField par2(CodeBlocksTable::par(2));
    secondEditor.bind(par2);
    secondEditor.setDatabaseName(path);
    secondEditor.setRecordSource(CodeBlockSources::editor());
    secondEditor.setEofAction(dao::DataControlModel::EofAction::AddNew);
    secondEditor.refresh();

    dao::DataControlModel pars;
    dao::BoundField lastValue(CodeBlocksTable::lastParVal(1));
    dao::BoundField moduleName(CodeBlocksTable::moduleName());
    pars.bind(lastValue);
    pars.bind(moduleName);
    pars.setDatabaseName(path);
    pars.setRecordSource(CodeBlockSources::parameters(1));
    pars.refresh();

    driver.on(kEditor, [&](QWidget &w) {
        typeInto(w, QStringLiteral("description"), QStringLiteral(" from the editor"), false);

        // Meanwhile the others save into the same row.
        par2.setText(QStringLiteral("from the second editor"));
        EXPECT_TRUE(secondEditor.moveNext());
        lastValue.setText(QStringLiteral("typed value"));
        moduleName.setText(QStringLiteral("Module1"));
        pars.updateRecord();

        navigate(w, "btnNext");
        navigate(w, "btnPrevious"); // arriving shows the row as the file holds it now
        EXPECT_EQ(text(w, QStringLiteral("description")),
                  QStringLiteral("Block 1 from the editor"));
        EXPECT_EQ(text(w, QStringLiteral("txtPar(1)")), QStringLiteral("from the second editor"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_TRUE(fake.messages.shown().empty());
    list->MoveNext();
    EXPECT_EQ(list->Collect(QStringLiteral("description")), Variant("Block 2"));
    pars.updateControls();
    EXPECT_EQ(pars.recordset()->Collect(QStringLiteral("description")),
              Variant("Block 1 from the editor"));
    EXPECT_TRUE(pars.close());
    EXPECT_TRUE(secondEditor.close());
    pars.unbind(lastValue);
    pars.unbind(moduleName);
    secondEditor.unbind(par2);

    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("description")),
              Variant("Block 1 from the editor"));
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("par2")),
              Variant("from the second editor"));
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("last par1 val")),
              Variant("typed value"));
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("module name")), Variant("Module1"));
    EXPECT_EQ(insertCodeList().size(), 3);
}

} // namespace
} // namespace tw::test
