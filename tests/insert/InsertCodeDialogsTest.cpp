/*
 * Drives the dialog that lists the code blocks and the one that asks for their parameters, with
 * key and mouse events, on a library of either backend. A test adds blocks, registers with the
 * driver what to do in each dialog it expects, and then calls insertCode(), so the handlers have
 * to be in place before that call. Checks inside a handler look at the open window, and the
 * handler also has to end its dialog. Checks after insertCode() look at what remains: slot 1, the
 * messages, the help contexts and the inserted code.
 */
#include "InsertCodeFixture.h"

#include "data/Slots.h"
#include "insert/frmPars.h"
#include "platform/dialogs/DataControl.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>

namespace tw::test {
namespace {

using Shown = ScriptedMessageBox::Shown;
const Shown kChoose{QStringLiteral("Selezionare un item"), 64, kAppTitle};

// Converts with the window's own scale, so the expected places in twips hold at whatever
// resolution the test runs. The cast is unchecked: w has to be the dialog itself, not one of its
// controls.
QRect pixels(QWidget &w, const TwipsRect &place)
{
    return static_cast<FormWindow &>(w).scale().toPixels(place);
}

QRect placeOf(QWidget &w, const QString &control)
{
    return ModalDriver::find<QWidget>(w, control)->geometry();
}

// Sends the four events Qt delivers for a double-click, in their order: press, release,
// double-click, release. They go to the viewport because an item view gets its mouse events there,
// so the point is in viewport coordinates.
void doubleClick(ListBox &list, const QPoint &at)
{
    QWidget *viewport = list.viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    // The second value is the set of buttons still held after the event, hence none for a release,
    // while the button that caused the event is the left one each time.
    for (const auto &[type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
                                        std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
                                        std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    }
}

// The code is a comment line made from the description, so "Plain" gives "' Plain". A null first
// parameter leaves parameter 1 undeclared. The test is for null and not for empty, because an
// empty name still declares a parameter.
CodeBlock named(const QString &description, const QString &firstParameter = QString())
{
    CodeBlock block;
    block.description = description;
    block.code = QStringLiteral("' ") + description;
    if (!firstParameter.isNull())
        block.parNames[0] = firstParameter;
    return block;
}

// The dialogs on a library on either backend.
class InsertCodeDialogs : public InsertCodeFixture, public testing::WithParamInterface<Backend>
{
protected:
    // GetParam() is static in GoogleTest, so it can be called here although the base that provides
    // it is constructed after InsertCodeFixture.
    InsertCodeDialogs() : InsertCodeFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Backends, InsertCodeDialogs,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

TEST_P(InsertCodeDialogs, TheListIsLaidOutAndFilledInTheQueryOrder)
{
    const std::int32_t first = library.add(named(QStringLiteral("Zeta")));
    CodeBlock hidden = named(QStringLiteral("Hidden"));
    // A block with this env must not be listed, while the env that named() leaves untouched is.
    hidden.env = 2;
    library.add(hidden);
    const std::int32_t second = library.add(named(QStringLiteral("Alpha")));
    driver.on(kCodeSel, [&](QWidget &w) {
        auto &window = static_cast<FormWindow &>(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Insert Code"));
        EXPECT_EQ(w.size(), window.scale().toPixels(TwipsSize{5775, 4335}));
        EXPECT_EQ(placeOf(w, QStringLiteral("lbCodeBlock")), pixels(w, {180, 180, 3825, 3375}));
        EXPECT_EQ(placeOf(w, QStringLiteral("btnComm(0)")), pixels(w, {4464, 180, 1128, 444}));
        EXPECT_EQ(placeOf(w, QStringLiteral("btnComm(1)")), pixels(w, {4464, 648, 1128, 444}));
        EXPECT_EQ(window.defaultButton()->text(), QStringLiteral("&Ok"));
        EXPECT_EQ(window.cancelButton()->text(), QStringLiteral("&Cancel"));
        // Zeta was added first and stays first, so the list is not sorted by description.
        EXPECT_EQ(entries(w), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
        EXPECT_EQ(list(w).ItemData(0), first);
        EXPECT_EQ(list(w).ItemData(1), second);
        EXPECT_EQ(list(w).ListIndex(), -1);
        // F1 has to come before Esc, which closes the dialog. The help context it asks for is
        // checked after insertCode() returns.
        ModalDriver::pressKey(w, Qt::Key_F1);
        ModalDriver::pressKey(w, Qt::Key_Escape);
    });
    insertCode();
    EXPECT_EQ(fake.help.contexts, std::vector<int>{1041});
}

// Both backends list the same blocks in the same order, descriptions that differ in case in
// their order without regard to case. They are added in that order (which is their key order as
// well); a row written since, as an insertion writes the values it remembers, keeps its place.
TEST_P(InsertCodeDialogs, MixedCaseDescriptionsListInOneOrderOnBothBackends)
{
    const QStringList descriptions{QStringLiteral("apple"), QStringLiteral("Banana"),
                                   QStringLiteral("cherry"), QStringLiteral("Date")};
    std::vector<std::int32_t> ids;
    for (const QString &description : descriptions)
        ids.push_back(library.add(named(description)));
    // In PostgreSQL an UPDATE writes a new version of the row, so a query without a fixed order
    // could return "apple" last. Changing the first row makes such a slip visible.
    library.execute(
        QStringLiteral(
            "UPDATE CodeBlocks SET \"last par1 val\" = 'remembered' WHERE \"id code\" = %1")
            .arg(ids.front()));
    driver.on(kCodeSel, [&](QWidget &w) {
        EXPECT_EQ(entries(w), descriptions);
        for (std::int32_t i = 0; i < list(w).ListCount(); ++i)
            EXPECT_EQ(list(w).ItemData(i), ids[std::size_t(i)]);
        ModalDriver::pressKey(w, Qt::Key_Escape);
    });
    insertCode();
}

// Nothing to choose: Ok, Enter and a double-click ask for a choice and leave the dialog open;
// only Cancel leaves.
TEST_P(InsertCodeDialogs, WithNothingListedOkAsksForAChoice)
{
    // The first pass runs on an empty table and the second on one whose rows have an env that is
    // not listed. The order matters, because the rows added in the second pass stay in the
    // library.
    for (bool rowsNotListed : {false, true}) {
        fake.messages.clear();
        if (rowsNotListed) {
            CodeBlock other = named(QStringLiteral("Other environment"));
            other.env = 0;
            library.add(other);
            other.env = 2;
            library.add(other);
        }
        driver.on(kCodeSel, [](QWidget &w) {
            EXPECT_TRUE(entries(w).isEmpty());
            ModalDriver::click(w, QStringLiteral("btnComm(0)"));
            list(w).setFocus();
            ModalDriver::pressKey(w, Qt::Key_Return);
            // Four pixels from the left and bottom edges of the viewport, a point on the empty
            // area of the list. This is the third of the three attempts, each of which must bring
            // up the prompt once.
            doubleClick(list(w), QPoint(4, list(w).viewport()->height() - 4));
            EXPECT_TRUE(w.isVisible());
            ModalDriver::click(w, QStringLiteral("btnComm(1)"));
        });
        insertCode();
        EXPECT_EQ(fake.messages.shown(), (std::vector<Shown>{kChoose, kChoose, kChoose}));
    }
}

// Each entry carries its own key: of two blocks with one description, the second is chosen,
// by Enter, by a double-click, and by Ok.
TEST_P(InsertCodeDialogs, TheChosenEntryOpensExactlyItsBlock)
{
    // The descriptions are equal, so the caption of parameter 1 is what tells in the next dialog
    // which block was opened.
    library.add(named(QStringLiteral("Twin"), QStringLiteral("first's")));
    const std::int32_t second =
        library.add(named(QStringLiteral("Twin"), QStringLiteral("second's")));
    const std::vector<std::function<void(QWidget &)>> ways = {
        [](QWidget &w) { choose(w, 1); },
        [](QWidget &w) {
            list(w).setListIndex(1);
            list(w).setFocus();
            ModalDriver::pressKey(w, Qt::Key_Return);
        },
        [](QWidget &w) {
            ListBox &l = list(w);
            // visualItemRect() is in viewport coordinates, which is what doubleClick() expects.
            doubleClick(l, l.visualItemRect(l.item(1)).center());
        },
    };
    for (const auto &way : ways) {
        // Emptied before each way, or the key stored by the previous one would satisfy the check
        // below.
        StoreSlot(1, Variant());
        driver.on(kCodeSel, way);
        driver.on(kPars, [](QWidget &w) {
            EXPECT_EQ(label(w, 0).caption(), QStringLiteral("second's"));
            // In this dialog btnComm(0) is Cancel, whereas in the list dialog it is Ok. The chosen
            // key stays in slot 1 even though the parameters are cancelled.
            ModalDriver::click(w, QStringLiteral("btnComm(0)"));
        });
        insertCode();
        EXPECT_EQ(FetchSlot(1), Variant(second));
    }
    EXPECT_TRUE(fake.messages.shown().empty());
}

// From the keyboard: the list has the focus with nothing selected; the first movement key
// selects an entry (Home or Down the first, End the last), the next ones move on, Enter chooses.
TEST_P(InsertCodeDialogs, TheKeyboardSelectsAndChooses)
{
    std::vector<std::int32_t> ids;
    for (const char *name : {"One", "Two", "Three"})
        ids.push_back(library.add(named(QString::fromLatin1(name))));
    // Keys to press and the index they must lead to: End selects entry 2 of the three, and Up then
    // moves to entry 1.
    const std::vector<std::pair<std::vector<int>, std::size_t>> cases = {
        {{Qt::Key_Home}, 0},
        {{Qt::Key_Down}, 0},
        {{Qt::Key_Home, Qt::Key_Down}, 1},
        {{Qt::Key_End}, 2},
        {{Qt::Key_End, Qt::Key_Up}, 1},
    };
    for (const auto &[presses, chosen] : cases) {
        // The init-capture makes a copy of the keys, since C++17 does not let a lambda capture a
        // structured binding by its name.
        driver.on(kCodeSel, [presses = presses](QWidget &w) {
            EXPECT_EQ(w.focusWidget(), &list(w));
            EXPECT_EQ(list(w).ListIndex(), -1);
            for (int key : presses)
                ModalDriver::pressKey(w, key);
            ModalDriver::pressKey(w, Qt::Key_Return);
        });
        driver.on(kPars, [](QWidget &w) { ModalDriver::pressKey(w, Qt::Key_Escape); });
        insertCode();
        EXPECT_EQ(FetchSlot(1), Variant(ids[chosen])) << chosen;
    }
}

// Esc cancels without touching slot 1, which keeps the key of an earlier choice.
TEST_P(InsertCodeDialogs, EscLeavesSlotOneAsItWas)
{
    library.add(named(QStringLiteral("Block")));
    StoreSlot(1, Variant(std::int32_t(4711)));
    driver.on(kCodeSel, [](QWidget &w) {
        // An entry is selected before Esc, which shows that selecting alone does not write the
        // slot.
        list(w).setListIndex(0);
        ModalDriver::pressKey(w, Qt::Key_Escape);
    });
    insertCode();
    EXPECT_EQ(FetchSlot(1), Variant(std::int32_t(4711)));
    EXPECT_FALSE(forms.exists<frmPars>());
}

// The list is filled anew at every command, from the file the connect object holds open.
TEST_P(InsertCodeDialogs, ASecondCommandShowsBlocksAddedMeanwhile)
{
    library.add(named(QStringLiteral("First")));
    driver.on(kCodeSel, [](QWidget &w) {
        EXPECT_EQ(entries(w), QStringList{QStringLiteral("First")});
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
    });
    insertCode();
    // Added between the two commands, with nothing reopened by the test in between.
    library.add(named(QStringLiteral("Added")));
    driver.on(kCodeSel, [](QWidget &w) {
        EXPECT_EQ(entries(w), (QStringList{QStringLiteral("First"), QStringLiteral("Added")}));
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
    });
    insertCode();
}

// Parameters 2, 5 and 7 declared (7 with an empty name): only their rows show, in their fixed
// places, gaps kept; the module row always.
TEST_P(InsertCodeDialogs, TheParametersDialogShowsTheDeclaredRowsInTheirPlaces)
{
    CodeBlock block = named(QStringLiteral("Gaps"));
    // Array indexes are one below the parameter numbers: index 1 is parameter 2, shown in
    // lblPar(1) and txtPar(1).
    block.parNames[1] = QStringLiteral("Second");
    block.parNames[4] = QStringLiteral("Fifth");
    block.parNames[6] = QStringLiteral(""); // not Null
    block.lastValues[1] = QStringLiteral("two");
    block.lastValues[4] = QStringLiteral("five");
    // Parameter 3 has a remembered value but no name, so its box must stay hidden and empty.
    block.lastValues[2] = QStringLiteral("not shown");
    block.moduleName = QStringLiteral("modLast");
    library.add(block);
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 0); });
    driver.on(kPars, [](QWidget &w) {
        auto &window = static_cast<FormWindow &>(w);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Code Pars"));
        EXPECT_EQ(w.size(), window.scale().toPixels(TwipsSize{7950, 4890}));
        EXPECT_EQ(label(w, 8).caption(), QStringLiteral("Module name"));
        EXPECT_EQ(placeOf(w, QStringLiteral("lblPar(8)")), pixels(w, {72, 252, 1632, 228}));
        EXPECT_EQ(placeOf(w, QStringLiteral("txtPar(8)")), pixels(w, {1728, 216, 4500, 288}));
        EXPECT_EQ(box(w, 8).text(), QStringLiteral("modLast"));
        EXPECT_EQ(box(w, 8).dataField(), QStringLiteral("module name"));
        // Captions by control index. Index 6 has an empty caption and still counts as shown.
        const std::map<int, QString> shown = {
            {1, QStringLiteral("Second")}, {4, QStringLiteral("Fifth")}, {6, QString()}};
        for (int i = 0; i < 8; ++i) {
            const auto found = shown.find(i);
            const bool visible = found != shown.end();
            EXPECT_EQ(label(w, i).isVisible(), visible) << i;
            EXPECT_EQ(box(w, i).isVisible(), visible) << i;
            // Checked for hidden rows too, since a row's place depends on its index alone. For
            // index 4 the label is at 900 + 1296 = 2196 twips and the box at 2160.
            EXPECT_EQ(placeOf(w, QStringLiteral("lblPar(%1)").arg(i)),
                      pixels(w, {72, 900 + 324 * i, 1632, 228}));
            EXPECT_EQ(placeOf(w, QStringLiteral("txtPar(%1)").arg(i)),
                      pixels(w, {1728, 864 + 324 * i, 4500, 288}));
            if (visible) {
                EXPECT_EQ(label(w, i).caption(), found->second);
                EXPECT_EQ(box(w, i).dataField(), QStringLiteral("last par%1 val").arg(i + 1));
            } else {
                // The box of an undeclared parameter is not bound to a field, which is why the
                // value stored for parameter 3 does not turn up in it.
                EXPECT_TRUE(box(w, i).dataField().isEmpty()) << i;
                EXPECT_TRUE(box(w, i).text().isEmpty()) << i;
            }
        }
        EXPECT_EQ(box(w, 1).text(), QStringLiteral("two"));
        EXPECT_EQ(box(w, 4).text(), QStringLiteral("five"));

        // Listed from top to bottom, while the control indexes run the other way: btnComm(2) is
        // entry 0 at 108 twips and btnComm(0) is entry 2 at 1044.
        const std::vector<std::pair<QString, TwipsRect>> buttons = {
            {QStringLiteral("&Insert after declarations"), {6732, 108, 1128, 444}},
            {QStringLiteral("&Paste at cursor"), {6732, 576, 1128, 444}},
            {QStringLiteral("&Cancel"), {6732, 1044, 1128, 444}},
        };
        for (int index = 2; index >= 0; --index) {
            const QString name = QStringLiteral("btnComm(%1)").arg(index);
            EXPECT_EQ(ModalDriver::find<QPushButton>(w, name)->text(),
                      buttons[std::size_t(2 - index)].first);
            EXPECT_EQ(placeOf(w, name), pixels(w, buttons[std::size_t(2 - index)].second));
        }
        EXPECT_EQ(window.defaultButton(), nullptr);
        // The cancel button is what lets Esc close this dialog at the end of the handler.
        EXPECT_EQ(window.cancelButton()->objectName(), QStringLiteral("btnComm(0)"));

        auto *data = ModalDriver::find<DataControl>(w, QStringLiteral("Data1"));
        EXPECT_TRUE(data->isVisible());
        EXPECT_EQ(data->Caption(), QStringLiteral("Data1"));
        EXPECT_EQ(data->geometry(), pixels(w, {72, 4464, 3468, 300}));

        ModalDriver::pressKey(w, Qt::Key_F1);
        ModalDriver::pressKey(w, Qt::Key_Return); // no default button: nothing happens
        EXPECT_TRUE(w.isVisible());
        ModalDriver::pressKey(w, Qt::Key_Escape);
    });
    insertCode();
    // Both handlers must have run. If a dialog had not opened, the expectations inside its handler
    // would have been skipped without a failure.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(fake.help.contexts, std::vector<int>{1042});
    EXPECT_TRUE(inserted().isEmpty());
}

// Follows an insertion through to its end. The code has no placeholder, so the module name typed
// here does not appear in the result, and the inserted text is the block's code followed by a line
// end.
TEST_P(InsertCodeDialogs, ABlockWithoutParametersShowsTheModuleRowOnly)
{
    library.add(named(QStringLiteral("Plain")));
    driver.on(kCodeSel, [](QWidget &w) { choose(w, 0); });
    driver.on(kPars, [](QWidget &w) {
        EXPECT_TRUE(box(w, 8).isVisible());
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(box(w, i).isVisible()) << i;
        typeInto(w, 8, QStringLiteral("modPlain"));
        // The button "Insert after declarations", the topmost of the three.
        ModalDriver::click(w, QStringLiteral("btnComm(2)"));
    });
    insertCode();
    EXPECT_EQ(inserted(), QStringList{QStringLiteral("' Plain\r\n")});
}

} // namespace
} // namespace tw::test
