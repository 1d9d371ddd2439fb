#include "insert/InsertCodeFixture.h"

#include "editor/frmCodeBlocks.h"
#include "platform/dialogs/DataControl.h"

#include <QToolButton>

namespace tw::test {
namespace {

const QString kEditor = QStringLiteral("frmCodeBlocks");

// On a library on either backend.
class EditorToInsertCode : public InsertCodeFixture, public testing::WithParamInterface<Backend>
{
protected:
    EditorToInsertCode() : InsertCodeFixture(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Backends, EditorToInsertCode,
                         testing::Values(Backend::Sqlite, Backend::Postgres), BackendCaseName());

// The library's whole life through the add-in's menu: a block added in the editor is offered
// by "Insert Code..." on the library the connect object holds open, and goes into the IDE.
TEST_P(EditorToInsertCode, ABlockAddedInTheEditorIsInserted)
{
    CodeBlock beep;
    beep.description = QStringLiteral("Beep");
    beep.code = QStringLiteral("Beep");
    const std::int32_t beepKey = library.add(beep);

    driver.on(kEditor, [](QWidget &w) {
        auto *data = ModalDriver::find<DataControl>(w, QStringLiteral("Data1"));
        data->findChild<QToolButton *>(QStringLiteral("btnLast"))->click();
        data->findChild<QToolButton *>(QStringLiteral("btnNext"))->click();
        ModalDriver::find<QWidget>(w, QStringLiteral("description"))->setFocus();
        ModalDriver::typeText(w, QStringLiteral("Greeting"));
        ModalDriver::find<QWidget>(w, QStringLiteral("Text2"))->setFocus();
        ModalDriver::typeText(w, QStringLiteral("MsgBox \"Hello <#1#>\""));
        ModalDriver::find<QWidget>(w, QStringLiteral("txtPar(0)"))->setFocus();
        ModalDriver::typeText(w, QStringLiteral("Who"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    host.click(kTitle, QStringLiteral("CodeBlocks..."));

    driver.on(kCodeSel, [](QWidget &w) {
        EXPECT_EQ(entries(w), (QStringList{QStringLiteral("Beep"), QStringLiteral("Greeting")}));
        choose(w, 1);
    });
    driver.on(kPars, [](QWidget &w) {
        EXPECT_EQ(label(w, 0).caption(), QStringLiteral("Who"));
        typeInto(w, 0, QStringLiteral("World"));
        ModalDriver::click(w, QStringLiteral("btnComm(2)"));
    });
    insertCode();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(inserted(), QStringList{QStringLiteral("MsgBox \"Hello World\"\r\n")});
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_EQ(library.field(beepKey + 1, QStringLiteral("env")), Variant(std::int16_t(1)));
}

} // namespace
} // namespace tw::test
