#include "support/BackendLibrary.h"
#include "addin/AddinServices.h"
#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "editor/frmCodeBlocks.h"
#include "main/AddinForms.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/DataControl.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/profile/SettingsStore.h"
#include "platform/system/PathSeparator.h"
#include "support/ModalDriver.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

using Shown = ScriptedMessageBox::Shown;

const QString kEditor = QStringLiteral("frmCodeBlocks");

QString description(QWidget &w)
{
    return ModalDriver::find<BoundTextBox>(w, QStringLiteral("description"))->text();
}

void typeDescription(QWidget &w, const QString &typed)
{
    QWidget *box = ModalDriver::find<QWidget>(w, QStringLiteral("description"));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, typed);
}

void navigate(QWidget &w, const char *button)
{
    ModalDriver::find<DataControl>(w, QStringLiteral("Data1"))
        ->findChild<QToolButton *>(QString::fromLatin1(button))
        ->click();
}

// The CodeBlocks editor on a library of either backend (three blocks) that another user writes
// too, opened with the add-in's settings as its menu command opens it.
class EditorConflict : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isReady());
        lib.createCodeBlocks(3);
        // The library setting: the folder of the file, or the server's URI.
        const QString setting =
            GetParam() == Backend::Sqlite ? env.root() + kPathSeparator : lib.name();
        SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                             DatabaseLocation::writeKey(), setting);
        // The add-in's own check of the setting is not what these tests are about: a question
        // it asks is answered No, and what it showed is forgotten.
        fake.messages.answer(MsgAnswer::No);
        snip->LoadSettings();
        fake.messages.clear();
    }
    void TearDown() override { snip->DisconnectAddIn(0); }

    void openEditor()
    {
        forms.get<frmCodeBlocks>().Display(snip);
        forms.release<frmCodeBlocks>();
    }
    // Another user saves block 1's description.
    void theirs() const
    {
        lib.run(
            {QStringLiteral("UPDATE codeblocks SET description = 'Theirs' WHERE \"id code\" = 1")});
    }
    QVariant stored() const
    {
        return lib.scalar(
            QStringLiteral("SELECT description FROM codeblocks WHERE \"id code\" = 1"));
    }
    Shown conflictPrompt() const
    {
        return {QStringLiteral("Error in 'Data1_Error' in module 'frmCodeBlocks'\r\nErr: 3197 - "
                               "Cannot save the row 'id code' = 1 of the table 'codeblocks' in "
                               "'%1': another user changed it after it was read here. Read the "
                               "row again, then make your changes again.")
                    .arg(lib.name()),
                50, QStringLiteral("Tarrowind Snipvault 32 for VB4")};
    }

    TestEnvironment env;
    BackendLibrary lib{GetParam(), env};
    FormTestServices fake;
    FormInstances forms{fake.services()};
    AddinForms dialogs{forms};
    HelpFile helpFile;
    AddinServices services{fake.messages, dialogs, QString(), helpFile};
    std::shared_ptr<twSnip> snip = std::make_shared<twSnip>(services);
    ModalDriver driver;
};

INSTANTIATE_TEST_SUITE_P(Backends, EditorConflict,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

} // namespace

// Moving on from a row that another user saved meanwhile: the common prompt, and Retry shows the
// row as the other user left it (the move stops there); changed again, the row saves.
TEST_P(EditorConflict, RetryShowsTheOtherUsersValues)
{
    driver.on(kEditor, [this](QWidget &w) {
        typeDescription(w, QStringLiteral("Mine"));
        theirs();
        fake.messages.answer(MsgAnswer::Retry);
        navigate(w, "btnNext");
        EXPECT_EQ(description(w), QStringLiteral("Theirs"));
        EXPECT_EQ(ModalDriver::find<DataControl>(w, QStringLiteral("Data1"))
                      ->Recordset()
                      ->AbsolutePosition(),
                  0);
        typeDescription(w, QStringLiteral("Mine again"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_EQ(fake.messages.shown(), std::vector<Shown>{conflictPrompt()});
    EXPECT_EQ(stored(), QVariant(QStringLiteral("Mine again")));
}

// Closing over another user's save: Abort keeps the dialog open with what was typed; Retry
// keeps it open showing the other's values, which then close without a save.
TEST_P(EditorConflict, AbortKeepsWhatWasTypedAndRetryShowsTheOthers)
{
    driver.on(kEditor, [this](QWidget &w) {
        typeDescription(w, QStringLiteral("Mine"));
        theirs();
        fake.messages.answer(MsgAnswer::Abort);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(description(w), QStringLiteral("Mine"));

        fake.messages.answer(MsgAnswer::Retry);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(description(w), QStringLiteral("Theirs"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    openEditor();
    EXPECT_EQ(fake.messages.shown(), std::vector<Shown>(2, conflictPrompt()));
    EXPECT_EQ(stored(), QVariant(QStringLiteral("Theirs")));
}

} // namespace tw::test
