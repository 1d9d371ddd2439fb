#include "InsertCodeFixture.h"

#include "data/CodeBlocksTable.h"
#include "data/Slots.h"
#include "insert/frmCodeSel.h"
#include "insert/frmPars.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

namespace tw::test {
namespace {

using Shown = ScriptedMessageBox::Shown;

// A block with parameters 2 and 5 only, its template using both, the module name and the
// indentation mark.
CodeBlock gappedBlock()
{
    CodeBlock block;
    block.description = QStringLiteral("Property");
    block.code = QStringLiteral(
        "' <#9#>\r\nProperty Get <#2#>() As <#5#>\r\n@<#2#> = m<#2#>\r\nEnd Property");
    block.parNames[1] = QStringLiteral("Name");
    block.parNames[4] = QStringLiteral("Type");
    block.lastValues[1] = QStringLiteral("Count");
    block.lastValues[4] = QStringLiteral("Long");
    return block;
}

class InsertCodeRoadFixture : public InsertCodeFixture
{
protected:
    explicit InsertCodeRoadFixture(Backend backend) : InsertCodeFixture(backend)
    {
        CodeBlock plain;
        plain.description = QStringLiteral("Beep");
        plain.code = QStringLiteral("Beep");
        beep = library.add(plain);
        gapped = library.add(gappedBlock());
    }

    std::int32_t beep = 0;
    std::int32_t gapped = 0;
};

// The road on a library on either backend.
class InsertCodeRoad : public InsertCodeRoadFixture, public testing::WithParamInterface<Backend>
{
protected:
    InsertCodeRoad() : InsertCodeRoadFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Backends, InsertCodeRoad,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

// Choose a block, type the values, insert after the declarations: the IDE gets exactly the
// filled text, the file is gone, the row keeps the values, and the next time shows them.
TEST_P(InsertCodeRoad, InsertAfterDeclarationsEndToEnd)
{
    driver.on(kCodeSel, [](QWidget &w) {
        EXPECT_EQ(entries(w), (QStringList{QStringLiteral("Beep"), QStringLiteral("Property")}));
        choose(w, 1);
    });
    driver.on(kPars, [](QWidget &w) {
        EXPECT_EQ(box(w, 1).text(), QStringLiteral("Count"));
        EXPECT_EQ(box(w, 4).text(), QStringLiteral("Long"));
        EXPECT_EQ(box(w, 8).text(), QString());
        typeInto(w, 1, QStringLiteral("Total"));
        typeInto(w, 4, QStringLiteral("Currency"));
        typeInto(w, 8, QStringLiteral("clsOrder"));
        ModalDriver::click(w, QStringLiteral("btnComm(2)"));
    });
    insertCode();
    EXPECT_EQ(driver.pending(), 0u);

    // The tab starts its line: four spaces, whatever the lines before it hold.
    EXPECT_EQ(inserted(), QStringList{QStringLiteral("' clsOrder\r\nProperty Get Total() As "
                                                     "Currency\r\n    Total = mTotal\r\nEnd "
                                                     "Property\r\n")});
    EXPECT_EQ(host.log.filter(QStringLiteral("InsertFile")),
              QStringList{QStringLiteral("InsertFile Module1")});
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_TRUE(platform.entries.isEmpty()) << "no clipboard, no keystroke";
    EXPECT_EQ(host.focusCount, 0);
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_EQ(library.field(gapped, QStringLiteral("last par2 val")),
              Variant(QStringLiteral("Total")));
    EXPECT_EQ(library.field(gapped, QStringLiteral("last par5 val")),
              Variant(QStringLiteral("Currency")));
    EXPECT_EQ(library.field(gapped, QStringLiteral("module name")),
              Variant(QStringLiteral("clsOrder")));
    EXPECT_EQ(FetchSlot(1), Variant(gapped));
    EXPECT_FALSE(forms.exists<frmCodeSel>());
    EXPECT_FALSE(forms.exists<frmPars>());

    driver.on(kCodeSel, [](QWidget &w) { choose(w, 1); });
    driver.on(kPars, [](QWidget &w) {
        EXPECT_EQ(box(w, 1).text(), QStringLiteral("Total"));
        EXPECT_EQ(box(w, 4).text(), QStringLiteral("Currency"));
        EXPECT_EQ(box(w, 8).text(), QStringLiteral("clsOrder"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    insertCode();
    EXPECT_EQ(inserted().size(), 1);
}

// Paste at cursor: the clipboard holds the text, and once both dialogs are closed the IDE's
// active form gets the focus and then the keystroke Ctrl+V.
TEST_P(InsertCodeRoad, PasteAtCursorFocusesTheIdeAndSendsCtrlVAfterClosing)
{
    bool dialogsClosed = false;
    int focusBeforeKeys = -1;
    keys.onSend = [&] {
        focusBeforeKeys = host.focusCount;
        dialogsClosed = QApplication::activeModalWidget() == nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<FormWindow *>(w) != nullptr && w->isVisible())
                dialogsClosed = false;
    };
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 0); });
    driver.on(kPars, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(1)")); });
    insertCode();
    EXPECT_EQ(platform.entries,
              (QStringList{QStringLiteral("clipboard Beep"), QStringLiteral("events"),
                           QStringLiteral("events"), ctrlV()}));
    EXPECT_EQ(clipboard.GetText(), QStringLiteral("Beep"));
    EXPECT_TRUE(dialogsClosed);
    EXPECT_EQ(focusBeforeKeys, 1);
    EXPECT_TRUE(inserted().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

// The IDE cannot take the focus: the keystroke goes to whatever has it, all the same.
TEST_P(InsertCodeRoad, PasteWithoutAFocusableIdeStillSendsTheKeystroke)
{
    host.failing = {QStringLiteral("SetFocus")};
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 0); });
    driver.on(kPars, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(1)")); });
    insertCode();
    EXPECT_EQ(platform.entries.last(), ctrlV());
    EXPECT_EQ(host.focusCount, 0);
    EXPECT_TRUE(fake.messages.shown().empty());
}

// Cancel, Esc and the close box, in either dialog: nothing inserted, pasted or sent.
TEST_P(InsertCodeRoad, CancellingSendsAndInsertsNothing)
{
    const std::vector<std::function<void(QWidget &)>> leave = {
        [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(0)")); },
        [](QWidget &w) { ModalDriver::pressKey(w, Qt::Key_Escape); },
        [](QWidget &w) { ModalDriver::closeBox(w); },
    };
    for (const auto &how : leave) {
        driver.on(kCodeSel, [](QWidget &w) { choose(w, 1); });
        driver.on(kPars, how);
        insertCode();
    }
    driver.on(kCodeSel, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(1)")); });
    insertCode();
    driver.on(kCodeSel, [](QWidget &w) {
        list(w).setListIndex(0);
        ModalDriver::closeBox(w);
    });
    insertCode();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(inserted().isEmpty());
    EXPECT_TRUE(platform.entries.isEmpty());
    EXPECT_EQ(host.focusCount, 0);
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_FALSE(forms.exists<frmCodeSel>());
}

// Cancel inserts nothing; what was typed meanwhile is the data control's to keep, which saves
// a changed row when its dialog closes.
TEST_P(InsertCodeRoad, WhatWasTypedBeforeCancelIsKeptByTheDataControl)
{
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 1); });
    driver.on(kPars, [](QWidget &w) {
        typeInto(w, 8, QStringLiteral("modTyped"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    insertCode();
    EXPECT_TRUE(inserted().isEmpty());
    EXPECT_TRUE(platform.entries.isEmpty());
    EXPECT_EQ(library.field(gapped, QStringLiteral("module name")),
              Variant(QStringLiteral("modTyped")));
}

// A template that fails: the prompt, Retry fails again, Abort closes the dialogs as after an
// insertion; the values typed were saved.
TEST_P(InsertCodeRoad, ABadTemplatePromptsAndAbortClosesTheDialogs)
{
    library.execute(
        QStringLiteral("UPDATE CodeBlocks SET code = 'x = <#x#>' WHERE \"id code\" = %1")
            .arg(gapped));
    const Shown mismatch{
        QStringLiteral("Error in 'fwLt_insertCode' in module ''\r\nErr: 13 - Type mismatch"), 50,
        kAppTitle};
    fake.messages.answer(MsgAnswer::Retry).answer(MsgAnswer::Abort);
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 1); });
    driver.on(kPars, [](QWidget &w) {
        typeInto(w, 1, QStringLiteral("kept"));
        ModalDriver::click(w, QStringLiteral("btnComm(2)"));
    });
    insertCode();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(fake.messages.shown(), (std::vector<Shown>{mismatch, mismatch}));
    EXPECT_TRUE(inserted().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_EQ(library.field(gapped, QStringLiteral("last par2 val")),
              Variant(QStringLiteral("kept")));
    EXPECT_FALSE(forms.exists<frmPars>());
}

// An insertion that ends without its text, for each way it can fail: the error prompt (if any)
// answered with Abort or Ignore. "Code" is the template as SQL, "<library>" in a prompt stands
// for the library's path.
struct FailureCase
{
    const char *name;
    const char *code;
    bool lockRow = false;
    int clipboardFailures = 0;
    int answer = 0;
    const char *pastePrompt = nullptr;  // after "Err: "; none when null
    const char *insertPrompt = nullptr; // the same for "&Insert after declarations"
};

// Another connection holds the library's write lock for as long as the object lives.
class WriteLock
{
public:
    explicit WriteLock(const QString &path) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_TRUE(query.exec(QStringLiteral("UPDATE CodeBlocks SET description = description")));
    }
    ~WriteLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

private:
    QString m_name;
};

// On SQLite only: one case holds a file's write lock; the others fail in the template or the
// clipboard, whatever the backend, and the road itself runs on both above.
class FailedInsertion : public InsertCodeRoadFixture,
                        public testing::WithParamInterface<FailureCase>
{
protected:
    FailedInsertion() : InsertCodeRoadFixture(Backend::Sqlite) {}
};

// "&Paste at cursor" sends Ctrl+V only when the clipboard holds this insertion's text: after a
// failed or empty insertion the keystroke would paste whatever the clipboard held before into
// the user's code. Either button closes both dialogs as after success and keeps the values.
TEST_P(FailedInsertion, SendsNoKeystrokeAndClosesTheDialogs)
{
    const FailureCase &c = GetParam();
    library.execute(QStringLiteral("UPDATE CodeBlocks SET code = %1 WHERE \"id code\" = %2")
                        .arg(QLatin1String(c.code))
                        .arg(gapped));
    for (const std::int16_t button : {frmPars::kInsertAfterDeclarations, frmPars::kPasteAtCursor}) {
        SCOPED_TRACE(button == frmPars::kPasteAtCursor ? "&Paste at cursor"
                                                       : "&Insert after declarations");
        fake.messages.clear();
        platform.entries.clear();
        clipboard.failures = c.clipboardFailures;
        const char *prompt = button == frmPars::kPasteAtCursor ? c.pastePrompt : c.insertPrompt;
        std::vector<Shown> expected;
        if (prompt != nullptr) {
            QString text = QStringLiteral("Error in 'fwLt_insertCode' in module ''\r\nErr: ") +
                           QString::fromUtf8(prompt);
            text.replace(QStringLiteral("<library>"), library.name());
            expected.push_back({text, 50, kAppTitle});
            fake.messages.answer(c.answer);
        }
        const QString typed = QStringLiteral("typed %1").arg(button);
        const int focusBefore = host.focusCount;
        const std::size_t insertedBefore = inserted().size();

        driver.on(kCodeSel, [](QWidget &w) { choose(w, 1); });
        driver.on(kPars, [&](QWidget &w) {
            typeInto(w, 1, typed);
            ModalDriver::click(w, QStringLiteral("btnComm(%1)").arg(button));
        });
        {
            std::optional<WriteLock> lock;
            if (c.lockRow)
                lock.emplace(library.name());
            insertCode();
        }

        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(fake.messages.shown(), expected);
        EXPECT_EQ(fake.messages.pendingAnswers(), 0u);
        EXPECT_FALSE(platform.entries.contains(ctrlV()))
            << platform.entries.join(u'|').toStdString();
        EXPECT_EQ(host.focusCount, focusBefore);
        EXPECT_EQ(clipboard.GetText(), QStringLiteral("held before"));
        EXPECT_FALSE(forms.exists<frmPars>());
        EXPECT_FALSE(forms.exists<frmCodeSel>());
        EXPECT_TRUE(tempFiles().isEmpty());
        // The clipboard plays no part in an insertion after the declarations.
        const bool inserts = button == frmPars::kInsertAfterDeclarations && c.clipboardFailures > 0;
        EXPECT_EQ(inserted().size(), insertedBefore + (inserts ? 1 : 0));
        if (!c.lockRow) {
            EXPECT_EQ(library.field(gapped, QStringLiteral("last par2 val")), Variant(typed));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedInsertion,
    testing::Values(FailureCase{"PlaceholderNotADigitAbort", "'x = <#x#>'", false, 0,
                                MsgAnswer::Abort, "13 - Type mismatch", "13 - Type mismatch"},
                    FailureCase{"PlaceholderZeroIgnore", "'x = <#0#>'", false, 0, MsgAnswer::Ignore,
                                "9 - Subscript out of range", "9 - Subscript out of range"},
                    FailureCase{"LockedRowAbort", "'Beep'", true, 0, MsgAnswer::Abort,
                                "3260 - Could not update '<library>'; currently locked by another "
                                "connection.",
                                "3260 - Could not update '<library>'; currently locked by another "
                                "connection."},
                    FailureCase{"ClipboardWriteFailsIgnore", "'Beep'", false, 1, MsgAnswer::Ignore,
                                "521 - Can't open Clipboard", nullptr},
                    FailureCase{"ClipboardWriteFailsAbort", "'Beep'", false, 1, MsgAnswer::Abort,
                                "521 - Can't open Clipboard", nullptr},
                    FailureCase{"EmptyTemplate", "''"}, FailureCase{"NullTemplate", "NULL"}),
    [](const testing::TestParamInfo<FailureCase> &param) { return std::string(param.param.name); });

// A clipboard write that failed once and succeeded on Retry: the text is there, so it is pasted.
TEST_P(InsertCodeRoad, AClipboardWriteThatSucceedsOnRetryIsPasted)
{
    clipboard.failures = 1;
    fake.messages.answer(MsgAnswer::Retry);
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 0); });
    driver.on(kPars, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(1)")); });
    insertCode();
    EXPECT_EQ(fake.messages.shown(),
              (std::vector<Shown>{{QStringLiteral("Error in 'fwLt_insertCode' in module ''\r\nErr: "
                                                  "521 - Can't open Clipboard"),
                                   50, kAppTitle}}));
    EXPECT_EQ(platform.entries,
              (QStringList{QStringLiteral("clipboard Beep"), QStringLiteral("events"),
                           QStringLiteral("events"), ctrlV()}));
    EXPECT_EQ(host.focusCount, 1);
}

// The IDE refuses the file: its reason, and the file is removed all the same.
TEST_P(InsertCodeRoad, TheIdeRefusingTheFileIsReported)
{
    host.failing = {QStringLiteral("InsertFile")};
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 0); });
    driver.on(kPars, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(2)")); });
    insertCode();
    EXPECT_EQ(
        fake.messages.shown(),
        (std::vector<Shown>{{QStringLiteral("Error inserting code\r\nError:The IDE refused the "
                                            "operation InsertFile"),
                             48, kTitle}}));
    EXPECT_TRUE(tempFiles().isEmpty());
}

// The chosen block is deleted before the parameters dialog loads: its load fails, the Insert
// Code dialog reports it, Retry opens the parameters dialog again (and fails again).
TEST_P(InsertCodeRoad, AParametersDialogThatCannotLoadIsReportedByTheList)
{
    driver.on(kCodeSel, [this](QWidget &w) {
        library.execute(
            QStringLiteral("DELETE FROM CodeBlocks WHERE \"id code\" = %1").arg(gapped));
        choose(w, 1);
    });
    fake.messages.answer(MsgAnswer::Retry).answer(MsgAnswer::Abort);
    insertCode();
    ASSERT_EQ(fake.messages.shown().size(), 2u);
    for (const Shown &shown : fake.messages.shown()) {
        EXPECT_TRUE(shown.text.startsWith(
            QStringLiteral("Error in 'Display' in module 'frmCodeSel'\r\nErr: 3021 - ")))
            << shown.text.toStdString();
        EXPECT_EQ(shown.style, 50);
        EXPECT_EQ(shown.title, kAppTitle);
    }
    EXPECT_TRUE(inserted().isEmpty());
    EXPECT_FALSE(forms.exists<frmCodeSel>());
}

} // namespace
} // namespace tw::test
