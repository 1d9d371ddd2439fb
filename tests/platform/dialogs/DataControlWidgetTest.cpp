/*
 * Drives a data control and the controls bound to it with real key presses and button clicks, then
 * checks what the boxes show, which events were logged and what the file holds. The fixture builds
 * a file of three blocks, loads and shows the form and names the database and the query. Tests
 * that need rows call refresh() first, which opens them and empties the log. From there a move
 * validates, saves pending edits into the row being left, shows the next row and announces it.
 * Stored values are read back through the file's path, not through the form.
 */
#include "CodeBlockFile.h"
#include "platform/database/DataAction.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/BoundCheckBox.h"
#include "platform/dialogs/BoundMultiLineTextBox.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/DataControl.h"
#include "platform/dialogs/Form.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

namespace EditMode = dao::EditMode;
using Shown = ScriptedMessageBox::Shown;

// A dialog with a data control over the code block table and one bound control of each kind,
// plus a text box whose field is chosen at run time. Every event of the data control is logged.
class BoundForm final : public Form
{
public:
    explicit BoundForm(const FormServices &services) : Form(services, QStringLiteral("frmBound")) {}

    // These pointers turn null when their widget is destroyed, so a test can delete a control by
    // hand without leaving a dangling pointer here.
    QPointer<DataControl> data;
    QPointer<BoundTextBox> description;
    QPointer<BoundMultiLineTextBox> code;
    QPointer<BoundCheckBox> fields;
    // Created without a field name, so it takes part in no load or save until a test calls
    // setDataField().
    QPointer<BoundTextBox> spare;
    // Holds lines such as "validate 3 save" and "reposition Block 2"; the suffix appears only when
    // the save flag was set.
    QStringList log;
    // How many of the coming validations to cancel. It counts down, so with 1 the first attempt is
    // refused and a second one goes through.
    int cancelValidations = 0;
    bool failValidation = false;

    // Looks the button up by object name and returns null for an unknown one. The tests use the
    // result unchecked, so a renamed button would crash them.
    QToolButton *button(const char *name) const
    {
        return data->findChild<QToolButton *>(QString::fromLatin1(name));
    }

protected:
    void createControls(FormWindow &window) override
    {
        window.setClientSize({6000, 4200});
        // The data control has to exist before the others, because each bound control is given its
        // pointer on creation.
        data = window.add<DataControl>(QStringLiteral("Data1"), {72, 3800, 3000, 300});
        data->setCaption(QStringLiteral("Data1"));
        // With this setting, Next on the last row starts a new record; the test of the button
        // order ends in that state.
        data->setEofAction(DataControl::EofAction::AddNew);
        description = window.add<BoundTextBox>(QStringLiteral("description"), {72, 72, 3000, 288},
                                               data.data(), QStringLiteral("description"));
        code = window.add<BoundMultiLineTextBox>(QStringLiteral("Text2"), {72, 500, 3000, 2000},
                                                 data.data(), QStringLiteral("code"));
        fields = window.add<BoundCheckBox>(QStringLiteral("Check1"), {3200, 72, 1500, 336},
                                           QStringLiteral("&Has params"), data.data(),
                                           QStringLiteral("fields"));
        spare = window.add<BoundTextBox>(QStringLiteral("txtPar(0)"), {3200, 500, 2000, 300},
                                         data.data());
        // Both arguments are references, so the handler can change the outcome. The line is logged
        // before the error or the cancel, which is why refused validations show up in the log too.
        data->onValidate([this](int &action, bool &save) {
            log << QStringLiteral("validate %1%2").arg(action).arg(save ? " save" : "");
            if (failValidation)
                throw PlatformError(Err::InvalidCall);
            if (cancelValidations > 0) {
                --cancelValidations;
                action = dao::DataAction::Cancel;
            }
        });
        // Reads the box instead of the recordset: the logged text proves that the bound controls
        // already show the new row when this event is raised.
        data->onReposition(
            [this] { log << QStringLiteral("reposition %1").arg(description->text()); });
    }
};

// Types at the end of a box, as a user who clicked after its text.
void typeAtEnd(QWidget *box, const QString &text)
{
    box->setFocus();
    // In a multi-line box plain End stops at the end of the current line; Ctrl+End reaches the end
    // of the whole text.
    if (qobject_cast<QPlainTextEdit *>(box) != nullptr)
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    else
        QTest::keyClick(box, Qt::Key_End);
    // An empty text types nothing and leaves only the cursor move, which the test of saved changes
    // uses before pressing Return.
    QTest::keyClicks(box, text);
}

class DataControlWidgetTest : public ::testing::Test
{
protected:
    DataControlWidgetTest()
    {
        // load() creates the controls, so form->data is null before this line.
        form->load();
        form->window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form->window()));
        form->data->setDatabaseName(path);
        form->data->setRecordSource(QStringLiteral("select * from [codeblocks] where env=1"));
    }
    ~DataControlWidgetTest() override { form->unload(); }

    // Clears the log after the refresh, so the expected lists in the tests start with the test's
    // own actions.
    void refresh()
    {
        form->data->Refresh();
        form->log.clear();
    }

    // The order matters: path is built from env and form from fake. Destruction runs backwards, so
    // the form goes before its services and the folder.
    TestEnvironment env;
    const QString path = CodeBlockFile::create(env.root() + QStringLiteral("/"), 3);
    FormTestServices fake;
    std::shared_ptr<BoundForm> form = makeForm<BoundForm>(fake.services());
};

TEST_F(DataControlWidgetTest, TheCaptionSitsBetweenTheFourButtons)
{
    DataControl &data = *form->data;
    EXPECT_EQ(data.Caption(), QStringLiteral("Data1"));
    auto *caption = data.findChild<QLabel *>(QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Data1"));
    // Buttons on the left are measured by their right edge and those on the right by their left
    // edge, the sides that face the caption.
    const int first = form->button("btnFirst")->geometry().right();
    const int previous = form->button("btnPrevious")->geometry().right();
    const int next = form->button("btnNext")->geometry().left();
    const int last = form->button("btnLast")->geometry().left();
    EXPECT_LT(first, previous);
    EXPECT_LT(previous, caption->geometry().left());
    EXPECT_LT(caption->geometry().right(), next);
    EXPECT_LT(next, last);
    // QRect::right() is left + width - 1, so a button flush with the edge of a 200-pixel control
    // ends at 199.
    EXPECT_EQ(form->button("btnLast")->geometry().right(), data.width() - 1);
    for (const char *name : {"btnFirst", "btnPrevious", "btnNext", "btnLast"})
        EXPECT_EQ(form->button(name)->focusPolicy(), Qt::NoFocus) << name;
}

TEST_F(DataControlWidgetTest, BoundControlsShowTheRowAndSaveOnlyWhatTheUserChanged)
{
    // Set before the refresh to show that loading a row leaves a box without a field alone.
    form->spare->setText(QStringLiteral("not bound"));
    refresh();
    EXPECT_EQ(form->description->text(), QStringLiteral("Block 1"));
    EXPECT_EQ(form->code->toPlainText(), QStringLiteral("first 1\nsecond 1"));
    // text() gives the line breaks as they are stored, CR LF, while Qt's toPlainText() gives a
    // bare LF.
    EXPECT_EQ(form->code->text(), QStringLiteral("first 1\r\nsecond 1"));
    EXPECT_TRUE(form->fields->isChecked());
    EXPECT_EQ(form->spare->text(), QStringLiteral("not bound"));
    EXPECT_EQ(form->data->EditMode(), EditMode::None);

    form->description->setText(QStringLiteral("set by code")); // not the user's change
    EXPECT_EQ(form->data->EditMode(), EditMode::None);
    // Puts the row's own text back; otherwise the typing below would extend "set by code" instead
    // of "Block 1".
    form->data->UpdateControls();

    typeAtEnd(form->description, QStringLiteral(" typed"));
    EXPECT_TRUE(form->description->dataChanged());
    EXPECT_EQ(form->data->EditMode(), EditMode::InProgress);
    // Block 1 starts ticked, so one click clears the box and False is saved.
    form->fields->click();
    typeAtEnd(form->code, QString());
    QTest::keyClick(form->code, Qt::Key_Return);
    QTest::keyClicks(form->code, QStringLiteral("third"));
    // No explicit save comes first: the move itself writes the three edits to block 1 before block
    // 2 is shown.
    form->button("btnNext")->click();

    EXPECT_EQ(form->log, QStringList({"validate 3 save", "reposition Block 2"}));
    EXPECT_EQ(form->data->EditMode(), EditMode::None);
    EXPECT_FALSE(form->description->dataChanged());
    EXPECT_FALSE(form->fields->isChecked()); // block 2 is even
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("description")),
              Variant("Block 1 typed"));
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("code")),
              Variant("first 1\r\nsecond 1\r\nthird"));
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("fields")), Variant(false));
    // No control is bound to par1, so the save must leave its value as it was.
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("par1")), Variant("p"));

    // An emptied box stands for an empty field; a tick saves True.
    form->description->selectAll();
    QTest::keyClick(form->description, Qt::Key_Delete);
    form->fields->click();
    form->data->UpdateRecord();
    EXPECT_TRUE(CodeBlockFile::field(path, 2, QStringLiteral("description")).isNull());
    EXPECT_EQ(CodeBlockFile::field(path, 2, QStringLiteral("fields")), Variant(true));
    EXPECT_EQ(form->log, QStringList({"validate 3 save", "reposition Block 2"}))
        << "UpdateRecord raises no validation";
}

TEST_F(DataControlWidgetTest, ShowingARowDropsWhatWasTypedAndACancelledMoveKeepsIt)
{
    refresh();
    typeAtEnd(form->description, QStringLiteral("x"));
    typeAtEnd(form->code, QStringLiteral("y"));
    // Discards the pending edits of both boxes and ends the edit, with no move and nothing
    // written.
    form->data->UpdateControls();
    EXPECT_EQ(form->description->text(), QStringLiteral("Block 1"));
    EXPECT_EQ(form->code->text(), QStringLiteral("first 1\r\nsecond 1"));
    EXPECT_EQ(form->data->EditMode(), EditMode::None);

    typeAtEnd(form->description, QStringLiteral("!"));
    form->cancelValidations = 1;
    form->button("btnLast")->click();
    // The cancelled move logs its validation but no reposition, since the row never changed.
    EXPECT_EQ(form->log, QStringList({"validate 4 save"}));
    EXPECT_EQ(form->description->text(), QStringLiteral("Block 1!"));
    EXPECT_EQ(form->data->EditMode(), EditMode::InProgress);
    // Positions count from 0, so this is still Block 1, while CodeBlockFile::field() is asked for
    // that block as 1.
    EXPECT_EQ(form->data->Recordset()->AbsolutePosition(), 0);
    EXPECT_EQ(CodeBlockFile::descriptions(path), QStringList({"Block 1", "Block 2", "Block 3"}));
}

// The buttons move as the classic control does, each move validated and announced.
TEST_F(DataControlWidgetTest, TheButtonsRaiseTheEventsInOrder)
{
    refresh();
    for (const char *name :
         {"btnLast", "btnPrevious", "btnFirst", "btnPrevious", "btnLast", "btnNext"})
        form->button(name)->click();
    // Actions 1 to 4 are first, previous, next and last. The second Previous is pressed on the
    // first row: it stays on Block 1 but still raises both events. The final Next, on the last
    // row, is validated as 5 instead of 3 and repositions to an empty new record.
    EXPECT_EQ(form->log,
              QStringList({"validate 4", "reposition Block 3", "validate 2", "reposition Block 2",
                           "validate 1", "reposition Block 1", "validate 2", "reposition Block 1",
                           "validate 4", "reposition Block 3", "validate 5", "reposition "}));
    EXPECT_EQ(form->data->EditMode(), EditMode::Add);
    EXPECT_FALSE(form->fields->isChecked());
    EXPECT_TRUE(fake.messages.shown().empty());
}

// An error in a handler of a button's move is reported like any event's, and the row stays.
TEST_F(DataControlWidgetTest, AnErrorInAHandlerIsReportedAndTheRowStays)
{
    refresh();
    form->failValidation = true;
    form->button("btnNext")->click();
    // The error thrown in the handler does not come out of click(); it ends up as a message box,
    // which the fake services record.
    EXPECT_EQ(fake.messages.shown(),
              std::vector<Shown>({{QStringLiteral("Run-time error '5':\r\n\r\nInvalid procedure "
                                                  "call or argument"),
                                   16, QStringLiteral("Tarrowind Snipvault 32 for VB4")}}));
    EXPECT_EQ(form->description->text(), QStringLiteral("Block 1"));
}

TEST_F(DataControlWidgetTest, AFieldChosenAtRunTimeShowsAfterRefresh)
{
    refresh();
    form->spare->setDataField(QStringLiteral("last par1 val"));
    // Naming a field does not load it; the value arrives with the next Refresh.
    EXPECT_EQ(form->spare->text(), QString());
    form->data->Refresh();
    EXPECT_EQ(form->spare->text(), QStringLiteral("v1"));
    typeAtEnd(form->spare, QStringLiteral("0"));
    form->data->UpdateRecord();
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("last par1 val")), Variant("v10"));
}

TEST_F(DataControlWidgetTest, AnUnloadValidationSavesUnlessCancelled)
{
    refresh();
    typeAtEnd(form->description, QStringLiteral("?"));
    form->cancelValidations = 1;
    // A cancelled validation returns false, which leaves the recordset open and the typed text
    // unsaved.
    EXPECT_FALSE(form->data->validateForUnload());
    EXPECT_TRUE(form->data->isOpen());
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("description")), Variant("Block 1"));

    // The counter is at 0 now, so the same pending edit is validated again and this time written.
    EXPECT_TRUE(form->data->validateForUnload());
    EXPECT_EQ(form->log, QStringList({"validate 11 save", "validate 11 save"}));
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("description")), Variant("Block 1?"));

    typeAtEnd(form->description, QStringLiteral("dropped"));
    // Releasing closes the recordset without saving, so "dropped" never reaches the file.
    form->data->release();
    EXPECT_FALSE(form->data->isOpen());
    EXPECT_EQ(form->data->Recordset(), nullptr);
    EXPECT_TRUE(form->data->validateForUnload()) << "nothing to validate once released";
    EXPECT_EQ(CodeBlockFile::field(path, 1, QStringLiteral("description")), Variant("Block 1?"));
}

// Bound controls and their data control may go in either order.
TEST_F(DataControlWidgetTest, ControlsAndTheirDataControlGoInEitherOrder)
{
    refresh();
    // The data control has to forget the deleted box, or the next move would touch a destroyed
    // widget.
    delete form->code.data();
    form->button("btnNext")->click();
    EXPECT_EQ(form->description->text(), QStringLiteral("Block 2"));
    // Now the other way round: the box must drop its link, because typing into it would otherwise
    // notify a destroyed data control.
    delete form->data.data();
    typeAtEnd(form->description, QStringLiteral("after"));
    delete form->description.data();
    EXPECT_EQ(CodeBlockFile::descriptions(path), QStringList({"Block 1", "Block 2", "Block 3"}));
}

} // namespace
} // namespace tw::test
