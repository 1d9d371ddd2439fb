/*
 * Takes a probe form through load, show, hide, unload and release, and compares the events it
 * logged with the expected order. showModal() returns only when the dialog has ended, so a test
 * first queues steps on a ModalDriver, which runs them in turn while the dialog is open. The log
 * belongs to the fixture and not to the form, so it can still be read after the form has
 * terminated. Some tests reach the form through FormInstances, which creates and releases it.
 */
#include "platform/dialogs/DialogFonts.h"
#include "platform/dialogs/Form.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/runtime/PlatformError.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tw::test {
namespace {

// Declared outside ProbeForm because the constructor there uses {} as a default argument, and the
// member defaults of a nested struct are not yet usable at that point of the enclosing class.
struct ProbeDesign
{
    bool cancelButton = true;
    int helpContext = 0;
};

// A form that records its events and whose buttons do what a test asks.
class ProbeForm final : public Form
{
public:
    using Design = ProbeDesign;

    // Keeps a reference to the log, which must outlive the form: Terminate is written while the
    // form is going away.
    ProbeForm(const FormServices &services, QStringList &log, Design design = {})
        : Form(services, QStringLiteral("frmProbe")), m_log(log), m_design(design)
    {}

    int refuseQueryUnload = 0; // close requests that QueryUnload refuses
    int refuseUnload = 0;      // ... that Unload refuses
    // Makes Form_Load unload the form, so the show that caused the load has nothing left to
    // display.
    bool unloadInLoad = false;
    // Lives in the form object and not in its window, so it survives an unload and is lost only
    // with the instance.
    int formVariable = 0;
    std::function<void(int)> onClick; // besides recording; the default below when empty

protected:
    void createControls(FormWindow &window) override
    {
        window.setWindowTitle(QStringLiteral("Probe"));
        window.setClientSize({4800, 3600});
        auto *text = window.add<QLineEdit>(QStringLiteral("txtName"), {120, 120, 2400, 300});
        // One handler serves the three buttons, as in a control array. They share the name
        // btnComm, the index tells them apart, and tests find them as "btnComm(0)" to
        // "btnComm(2)".
        const auto click = [this](int index) { btnComm_Click(index); };
        QPushButton *ok = window.addButton(QStringLiteral("btnComm"), 0, QStringLiteral("&Ok"),
                                           {3000, 120, 1200, 400}, click);
        QPushButton *cancel = window.addButton(
            QStringLiteral("btnComm"), 1, QStringLiteral("&Cancel"), {3000, 600, 1200, 400}, click);
        QPushButton *hide = window.addButton(QStringLiteral("btnComm"), 2, QStringLiteral("&Hide"),
                                             {3000, 1080, 1200, 400}, click);
        window.setDefaultButton(ok);
        if (m_design.cancelButton)
            window.setCancelButton(cancel);
        // The text box comes first, so it has the focus when the dialog opens.
        window.setTabSequence({text, ok, cancel, hide});
    }

    void Form_Initialize() override { m_log << QStringLiteral("Initialize"); }
    void Form_Load() override
    {
        m_log << QStringLiteral("Load");
        setHelpContextId(m_design.helpContext);
        if (unloadInLoad)
            unload();
    }
    void Form_Activate() override { m_log << QStringLiteral("Activate"); }
    // In these tests unloadMode is 0 when the window's close box was used and 1 when code called
    // unload(). A refusal here stops the close before Form_Unload is raised.
    void Form_QueryUnload(std::int16_t &cancel, int unloadMode) override
    {
        m_log << QStringLiteral("QueryUnload(%1)").arg(unloadMode);
        if (refuseQueryUnload > 0) {
            --refuseQueryUnload;
            // Refuses with -1 while Form_Unload uses 1, so the tests cover two different nonzero
            // values of cancel.
            cancel = -1;
        }
    }
    void Form_Unload(std::int16_t &cancel) override
    {
        m_log << QStringLiteral("Unload");
        if (refuseUnload > 0) {
            --refuseUnload;
            cancel = 1;
        }
    }
    void Form_Terminate() override { m_log << QStringLiteral("Terminate"); }

private:
    void btnComm_Click(int index)
    {
        // Logged before anything else, so the click is on record even when the handler throws or
        // unloads the form.
        m_log << QStringLiteral("Click(%1)").arg(index);
        // A test's handler replaces the default action; it does not run in addition to it.
        if (onClick) {
            onClick(index);
            return;
        }
        switch (index) {
        // Ok and Cancel both unload the form, while Hide ends the show and keeps the window
        // loaded.
        case 0:
        case 1:
            unload();
            break;
        case 2:
            hide();
            break;
        default:
            break;
        }
    }

    QStringList &m_log;
    Design m_design;
};

class FormRuntimeTest : public ::testing::Test
{
protected:
    std::shared_ptr<ProbeForm> makeProbe(ProbeDesign design = {})
    {
        return makeForm<ProbeForm>(fake.services(), log, design);
    }

    // The forms are locals of the test bodies, so these two members outlive them.
    FormTestServices fake;
    QStringList log;
};

// The name ProbeForm passes to its base; driver steps use it to pick the window they wait for.
const QString kProbe = QStringLiteral("frmProbe");

TEST_F(FormRuntimeTest, EventsRunInOrderAndFormVariablesOutliveTheUnload)
{
    auto form = makeProbe();
    form->formVariable = 7;
    ModalDriver driver;
    driver.on(kProbe, [](QWidget &w) { ModalDriver::closeBox(w); });
    form->showModal();

    EXPECT_FALSE(form->isLoaded());
    EXPECT_EQ(form->formVariable, 7);
    // There is no Terminate yet: the unload destroyed the window, but the test still holds the
    // instance. It follows only when reset() drops the last reference.
    EXPECT_EQ(log, QStringList({"Initialize", "Load", "Activate", "QueryUnload(0)", "Unload"}));
    form.reset();
    EXPECT_EQ(log.last(), "Terminate");
}

TEST_F(FormRuntimeTest, UnloadByCodeGivesReasonOneAndUnloadWhenNotLoadedDoesNothing)
{
    auto form = makeProbe();
    // Nothing is loaded yet, so this succeeds without raising an event; the log below goes
    // straight from Initialize to Load.
    EXPECT_TRUE(form->unload());
    ModalDriver driver;
    driver.on(kProbe, [](QWidget &w) { ModalDriver::click(w, "btnComm(0)"); });
    form->showModal();

    EXPECT_EQ(log, QStringList(
                       {"Initialize", "Load", "Activate", "Click(0)", "QueryUnload(1)", "Unload"}));
}

TEST_F(FormRuntimeTest, HideEndsTheShowAndAHiddenInstanceIsShownAgainWithoutALoad)
{
    auto form = makeProbe();
    ModalDriver driver;
    driver.on(kProbe, [](QWidget &w) { ModalDriver::click(w, "btnComm(2)"); });
    form->showModal();
    EXPECT_TRUE(form->isLoaded());
    EXPECT_FALSE(form->isVisible());

    driver.on(kProbe, [](QWidget &w) {
        auto *text = ModalDriver::find<QLineEdit>(w, "txtName");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "kept");
        ModalDriver::closeBox(w);
    });
    // The hidden window still exists and can be changed between the two shows; the step above
    // finds this text in it.
    form->window().findChild<QLineEdit *>("txtName")->setText("kept");
    form->showModal();

    // The second show adds only an Activate. A second Load would mean that the window had been
    // rebuilt.
    EXPECT_EQ(log, QStringList({"Initialize", "Load", "Activate", "Click(2)", "Activate",
                                "QueryUnload(0)", "Unload"}));
}

TEST_F(FormRuntimeTest, AShowAfterAnUnloadLoadsAFreshWindow)
{
    auto form = makeProbe();
    ModalDriver driver;
    driver.on(kProbe, [](QWidget &w) {
        ModalDriver::find<QLineEdit>(w, "txtName")->setText("typed");
        ModalDriver::click(w, "btnComm(0)");
    });
    driver.on(kProbe, [](QWidget &w) {
        // The text typed in the first show is gone, because the unload discarded that window and
        // this one is new.
        EXPECT_EQ(ModalDriver::find<QLineEdit>(w, "txtName")->text(), "");
        ModalDriver::click(w, "btnComm(0)");
    });
    form->showModal();
    form->showModal();
    // Each show loaded a window, but the form instance stayed the same and was initialized once.
    EXPECT_EQ(log.count("Load"), 2);
    EXPECT_EQ(log.count("Initialize"), 1);
}

TEST_F(FormRuntimeTest, ARefusedCloseKeepsTheDialogOpen)
{
    struct Case
    {
        const char *name;
        int refuseQueryUnload;
        int refuseUnload;
        QStringList expected;
    };
    // The first close attempt is refused and the second succeeds. If QueryUnload refuses, Unload
    // is missing from the first attempt; if Unload refuses, both events appear twice.
    const Case cases[] = {
        {"QueryUnload refuses",
         1,
         0,
         {"Initialize", "Load", "Activate", "QueryUnload(0)", "QueryUnload(0)", "Unload"}},
        {"Unload refuses",
         0,
         1,
         {"Initialize", "Load", "Activate", "QueryUnload(0)", "Unload", "QueryUnload(0)",
          "Unload"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before makeProbe(), which already logs Initialize.
        log.clear();
        auto form = makeProbe();
        form->refuseQueryUnload = c.refuseQueryUnload;
        form->refuseUnload = c.refuseUnload;
        ModalDriver driver;
        driver.on(kProbe, [](QWidget &w) { ModalDriver::closeBox(w); });
        // This step finds the dialog still open after the refused close, then closes it for good.
        driver.on(kProbe, [&form](QWidget &w) {
            EXPECT_TRUE(form->isLoaded());
            EXPECT_TRUE(w.isVisible());
            ModalDriver::closeBox(w);
        });
        form->showModal();
        EXPECT_FALSE(form->isLoaded());
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(FormRuntimeTest, KeysAndClicksReachTheButtonArrayWithTheirIndex)
{
    struct Case
    {
        const char *name;
        QString focus; // control with the focus before the key; empty: click `control` instead
        int key;
        QString control;
        QString expectedClick;
    };
    const Case cases[] = {
        {"Esc presses the cancel button", "txtName", Qt::Key_Escape, {}, "Click(1)"},
        {"Enter presses the default button", "txtName", Qt::Key_Return, {}, "Click(0)"},
        {"Enter on a focused button presses that one", "btnComm(1)", Qt::Key_Enter, {}, "Click(1)"},
        {"a click passes its index", {}, 0, "btnComm(1)", "Click(1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto form = makeProbe();
        // Every button unloads the form here, so the dialog ends whichever one the key reaches,
        // and a wrong index fails the comparison instead of leaving the dialog open.
        form->onClick = [&form](int) { form->unload(); };
        ModalDriver driver;
        driver.on(kProbe, [&c](QWidget &w) {
            if (c.focus.isEmpty()) {
                ModalDriver::click(w, c.control);
                return;
            }
            ModalDriver::find(w, c.focus)->setFocus();
            ModalDriver::pressKey(w, c.key);
        });
        form->showModal();
        // Comparing the whole filtered list also catches a key that presses two buttons or none.
        EXPECT_EQ(log.filter("Click"), QStringList{c.expectedClick});
    }
}

TEST_F(FormRuntimeTest, EscWithoutACancelButtonDoesNothing)
{
    auto form = makeProbe({.cancelButton = false});
    ModalDriver driver;
    driver.on(kProbe, [](QWidget &w) { ModalDriver::pressKey(w, Qt::Key_Escape); });
    // Esc must not have closed the dialog either: this second step needs it still open.
    driver.on(kProbe, [&form](QWidget &w) {
        EXPECT_TRUE(form->isVisible());
        ModalDriver::closeBox(w);
    });
    form->showModal();
    EXPECT_TRUE(log.filter("Click").isEmpty());
}

TEST_F(FormRuntimeTest, ShowingAVisibleFormModallyRaisesError400)
{
    auto form = makeProbe();
    ModalDriver driver;
    driver.on(kProbe, [&form](QWidget &w) {
        try {
            // Called while the outer showModal() below is still running, so the form is already on
            // screen.
            form->showModal();
            ADD_FAILURE() << "no error";
        } catch (const PlatformError &error) {
            EXPECT_EQ(error.number(), 400);
            EXPECT_EQ(error.description(), "Form already displayed; can't show modally");
        }
        // The failed inner call leaves the outer dialog as it was, so it still has to be closed.
        ModalDriver::closeBox(w);
    });
    form->showModal();
    EXPECT_FALSE(form->isLoaded());
}

TEST_F(FormRuntimeTest, AFormUnloadedByItsLoadRaisesError364)
{
    auto form = makeProbe();
    form->unloadInLoad = true;
    try {
        form->showModal();
        ADD_FAILURE() << "no error";
    } catch (const PlatformError &error) {
        EXPECT_EQ(error.number(), Err::ObjectUnloaded);
    }
    // The unload from within Load runs the usual events with reason 1. There is no Activate
    // because the window never appeared.
    EXPECT_EQ(log, QStringList({"Initialize", "Load", "QueryUnload(1)", "Unload"}));
}

TEST_F(FormRuntimeTest, F1AsksForTheFormsHelpContext)
{
    // A form without a help context still asks for help, passing 0.
    for (const int context : {1044, 0}) {
        SCOPED_TRACE(context);
        // The fake services are shared by both rounds, so the first round's entry has to go.
        fake.help.contexts.clear();
        auto form = makeProbe({.helpContext = context});
        ModalDriver driver;
        driver.on(kProbe, [](QWidget &w) {
            ModalDriver::pressKey(w, Qt::Key_F1);
            ModalDriver::closeBox(w);
        });
        form->showModal();
        EXPECT_EQ(fake.help.contexts, std::vector<int>{context});
    }
}

TEST_F(FormRuntimeTest, AnErrorInAnEventHandlerIsReportedAndTheDialogGoesOn)
{
    auto form = makeProbe();
    form->onClick = [](int) { throw PlatformError(Err::InvalidCall); };
    ModalDriver driver;
    driver.on(kProbe, [&form](QWidget &w) {
        // The click returns normally although the handler throws, and the dialog stays open for
        // the rest of this step.
        ModalDriver::click(w, "btnComm(0)");
        EXPECT_TRUE(form->isVisible());
        ModalDriver::closeBox(w);
    });
    form->showModal();
    // Stops the test here when the count is wrong, since the next check reads element 0.
    ASSERT_EQ(fake.messages.shown().size(), 1u);
    EXPECT_EQ(
        fake.messages.shown()[0],
        (ScriptedMessageBox::Shown{"Run-time error '5':\r\n\r\nInvalid procedure call or argument",
                                   16, applicationTitle()}));
}

TEST_F(FormRuntimeTest, TheWindowIsAFixedDialogPlacedInTwipsWithItsTabOrder)
{
    auto form = makeProbe();
    ModalDriver driver;
    driver.on(kProbe, [](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), "Probe");
        EXPECT_EQ(w.size(), QSize(320, 240)); // 4800 x 3600 twips at 15 twips a pixel
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        EXPECT_EQ(w.minimumSize(), w.maximumSize());
        EXPECT_FALSE(w.windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        // Placed at {3000, 600, 1200, 400} twips: divided by 15 that is 200, 40, 80 and 26.7, and
        // the last is rounded up to 27 instead of being cut to 26.
        EXPECT_EQ(ModalDriver::find(w, "btnComm(1)")->geometry(), QRect(200, 40, 80, 27));
        EXPECT_EQ(ModalDriver::find<QPushButton>(w, "btnComm(0)")->text(), "&Ok");
        EXPECT_EQ(w.focusWidget(), ModalDriver::find(w, "txtName"));
        ModalDriver::closeBox(w);
    });
    form->showModal();
}

// The window sets the font once and every control inherits it.
TEST_F(FormRuntimeTest, TheWindowAndItsControlsUseTheDialogFont)
{
    auto form = makeProbe();
    form->load();
    FormWindow &window = form->window();
    const QFont expected = dialogFont(window.scale());
    // Keeps the checks below meaningful: if both fonts were equal, controls that ignored the
    // window's font would pass as well.
    EXPECT_NE(expected, QApplication::font());
    EXPECT_EQ(window.font(), expected);
    for (const char *control : {"txtName", "btnComm(0)", "btnComm(2)"})
        EXPECT_EQ(ModalDriver::find(window, control)->font(), expected) << control;
    form->unload();
}

TEST_F(FormRuntimeTest, DefaultInstancesAreCreatedOnceAndTerminatedOnRelease)
{
    FormInstances forms(fake.services());
    // The factory runs when an instance is first asked for; until then exists() is false.
    forms.setFactory<ProbeForm>(
        [this](FormInstances &f) { return makeForm<ProbeForm>(f.services(), log); });
    EXPECT_FALSE(forms.exists<ProbeForm>());
    ProbeForm &first = forms.get<ProbeForm>();
    first.formVariable = 3;
    EXPECT_EQ(&forms.get<ProbeForm>(), &first);
    EXPECT_EQ(log, QStringList{"Initialize"});

    // Destroys the instance, so the reference first must not be used after this line.
    forms.release<ProbeForm>();
    EXPECT_EQ(log, QStringList({"Initialize", "Terminate"}));
    // A new instance starts with its variables at their defaults, so the 3 set above is gone.
    EXPECT_EQ(forms.get<ProbeForm>().formVariable, 0);
    EXPECT_EQ(log.count("Initialize"), 2);
}

TEST_F(FormRuntimeTest, AnInstanceReleasedWhileShownTerminatesWhenItsShowReturns)
{
    FormInstances forms(fake.services());
    forms.setFactory<ProbeForm>(
        [this](FormInstances &f) { return makeForm<ProbeForm>(f.services(), log); });
    ModalDriver driver;
    driver.on(kProbe, [&](QWidget &w) {
        // FormInstances gives up its instance while the show is running. The form has to stay
        // alive until showModal() returns, or the call would go on in a destroyed object.
        forms.release<ProbeForm>();
        EXPECT_FALSE(log.contains("Terminate"));
        ModalDriver::closeBox(w);
    });
    forms.get<ProbeForm>().showModal();
    EXPECT_EQ(log.last(), "Terminate");
    EXPECT_FALSE(forms.exists<ProbeForm>());
}

TEST_F(FormRuntimeTest, ReleasingALoadedInstanceUnloadsIt)
{
    auto form = makeProbe();
    form->load();
    form.reset();
    // Dropping the last reference raises Unload but no QueryUnload, so this way out asks for no
    // consent.
    EXPECT_EQ(log, QStringList({"Initialize", "Load", "Unload", "Terminate"}));
}

// The driver itself: a dialog that nobody closes fails the test instead of hanging it.
TEST_F(FormRuntimeTest, ADialogLeftOpenFailsTheTestInsteadOfHangingIt)
{
    auto form = makeProbe();
    // Passes only if the block produces exactly one non-fatal failure containing the given text.
    // The short limit of 200 milliseconds keeps the wait brief.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDriver driver(std::chrono::milliseconds(200));
            form->showModal();
        },
        "stayed open with no step left for it");
    // The driver closed the dialog itself, so the same form can be shown again below.
    EXPECT_FALSE(form->isVisible());
    // Here a step is queued, but for a window that never appears; the message names both the
    // expected window and the one on top.
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDriver driver(std::chrono::milliseconds(200));
            driver.on("frmOther", [](QWidget &) {});
            form->showModal();
        },
        "no active modal window frmOther appeared (on top: frmProbe)");
}

} // namespace
} // namespace tw::test
