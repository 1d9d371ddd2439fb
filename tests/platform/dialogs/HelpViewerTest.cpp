/*
 * Drives the help viewer through F1 on a modal form and through direct calls, with a scripted
 * message box and fake drives as the other services. The fixture hands the viewer a help file path
 * in the test folder; each test writes that file, leaves it missing or clears the path. The
 * outcome is read from the viewer's window, which is null until help has been shown, and from the
 * recorded messages.
 */
#include "platform/dialogs/Form.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpWindow.h"
#include "platform/dialogs/HelpWindowViewer.h"
#include "support/ModalDriver.h"
#include "support/TestEnvironment.h"

#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

// A dialog with help context 1044 that closes on its close box.
class HelpedForm final : public Form
{
public:
    explicit HelpedForm(const FormServices &services) : Form(services, QStringLiteral("frmHelped"))
    {}

protected:
    void createControls(FormWindow &window) override
    {
        window.setClientSize({3000, 2000});
        window.setHelpContextId(1044);
    }
};

// The members are built in the order they stand in, and that order matters: file needs the folder
// of env, viewer takes file and messages, and services takes the viewer.
class HelpViewerTest : public ::testing::Test
{
protected:
    TestEnvironment env;
    ScriptedMessageBox messages;
    FakeDrives drives;
    HelpFile file{env.root() + "/twsnip.hlp"};
    HelpWindowViewer viewer{file, messages};
    FormServices services{messages, viewer, drives};
};

TEST_F(HelpViewerTest, F1ShowsTheDialogsTopicInAHelpWindowBesideTheDialog)
{
    writeFile(file.path(), "[0] Contents\n<p>All topics</p>\n[1044] Options\n<p>The folder of the "
                           "library.</p>\n<a href=\"topic:0\">Contents</a>\n");
    auto form = makeForm<HelpedForm>(services);
    ModalDriver driver;
    // The handler must be in place before showModal, which returns only once the handler has
    // closed the form.
    driver.on("frmHelped", [this](QWidget &w) {
        ModalDriver::pressKey(w, Qt::Key_F1);
        HelpWindow *help = viewer.window();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->parentWidget(), &w);
        EXPECT_EQ(help->shownContext(), 1044);
        EXPECT_EQ(help->windowTitle(), "Tarrowind Snipvault Help - Options");
        EXPECT_TRUE(help->shownText().contains("The folder of the library."));

        // Emitting the signal stands for a click on the link, which moves the window from topic
        // 1044 to topic 0.
        emit help->findChild<QTextBrowser *>("txtTopic")->anchorClicked(QUrl("topic:0"));
        EXPECT_EQ(help->shownContext(), 0);
        // A link that is no topic link leaves the shown topic where it was.
        emit help->findChild<QTextBrowser *>("txtTopic")
            ->anchorClicked(QUrl("https://example.org"));
        EXPECT_EQ(help->shownContext(), 0);
        ModalDriver::closeBox(w);
    });
    form->showModal();
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(HelpViewerTest, AnUnknownTopicShowsTheContents)
{
    // Topic 0 is the only one in the file, so a request for 1043 has to fall back to it.
    writeFile(file.path(), "[0] Contents\n<p>All topics</p>\n");
    viewer.showHelp(1043, nullptr);
    ASSERT_NE(viewer.window(), nullptr);
    EXPECT_EQ(viewer.window()->shownContext(), 0);
}

TEST_F(HelpViewerTest, AMissingHelpFileIsReportedByName)
{
    // The file is never written here, so the F1 below fails to open it: one message and no window.
    auto form = makeForm<HelpedForm>(services);
    ModalDriver driver;
    driver.on("frmHelped", [](QWidget &w) {
        ModalDriver::pressKey(w, Qt::Key_F1);
        ModalDriver::closeBox(w);
    });
    form->showModal();
    EXPECT_EQ(viewer.window(), nullptr);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0],
              (ScriptedMessageBox::Shown{"Cannot open the help file \"" + file.path() +
                                             "\" (No such file or directory).",
                                         48, "Tarrowind Snipvault"}));
}

TEST_F(HelpViewerTest, WithoutAHelpFileF1DoesNothing)
{
    // A cleared path is not treated like a missing file: there is no window, but no message
    // either.
    file.setPath({});
    viewer.showHelp(1044, nullptr);
    EXPECT_EQ(viewer.window(), nullptr);
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
} // namespace tw::test
