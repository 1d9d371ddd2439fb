/*
 * Opens the about dialog through FormInstances and checks it from inside while it is showing:
 * text, layout, focus, ways of closing and the help request. Each test registers its handlers with
 * a ModalDriver before it calls Display, and the last handler closes the dialog so that Display
 * can return. What the dialog leaves behind, its unloaded state and the recorded help contexts, is
 * checked after that.
 */
#include "dialogs/frmAbout.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/Label.h"
#include "support/ModalDriver.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

class frmAboutTest : public ::testing::Test
{
protected:
    FormTestServices fake;
    // Declared after fake, because members are initialised in order of declaration and this one is
    // built from fake's services.
    FormInstances forms{fake.services()};
};

TEST_F(frmAboutTest, ShowsTheProductVersionAndRevision)
{
    ModalDriver driver;
    driver.on("frmAbout", [](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), "About Tarrowind Snipvault");
        // At 15 twips to the pixel, 4230 / 15 = 282 and 3705 / 15 = 247.
        EXPECT_EQ(w.size(), QSize(282, 247)); // 4230 x 3705 twips

        auto *label = ModalDriver::find<Label>(w, "Label1");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->caption(), "Tarrowind Snipvault\r\nVersion 0.5\r\nRevision 3");
        // The caption keeps its CR LF pairs, but the shown text must have bare line feeds: a CR
        // left in would stay at the end of the first two parts.
        EXPECT_EQ(label->text().split('\n'),
                  QStringList({"Tarrowind Snipvault", "Version 0.5", "Revision 3"}));
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
        EXPECT_EQ(label->geometry(), QRect(43, 17, 205, 130));

        auto *line = ModalDriver::find<QFrame>(w, "Line1");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->frameShape(), QFrame::HLine);
        EXPECT_EQ(line->geometry().topLeft(), QPoint(44, 150));
        // QRect::right() is left + width - 1, so a line from 44 to 248 is 205 pixels wide, the
        // same as the label.
        EXPECT_EQ(line->geometry().right(), 248);

        auto *ok = ModalDriver::find<QPushButton>(w, "btnComm");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "&Ok");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->geometry(), QRect(98, 211, 90, 27));
        EXPECT_EQ(w.focusWidget(), ok);

        // Centred on the whole screen: equal margins on both sides, to the pixel.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = w.frameGeometry();
        // right() is the last pixel inside the frame, hence the extra 1: on a screen 800 wide, a
        // frame 282 wide at 259 has right() 540 and a margin of 800 - 540 - 1 = 259. An odd
        // remainder may leave one side a pixel larger.
        EXPECT_LE(std::abs(frame.left() - (screen.width() - frame.right() - 1)), 1);
        EXPECT_LE(std::abs(frame.top() - (screen.height() - frame.bottom() - 1)), 1);

        ok->click();
    });
    forms.get<frmAbout>().Display(nullptr);
    EXPECT_FALSE(forms.get<frmAbout>().isLoaded());
}

TEST_F(frmAboutTest, EndsByOkEnterOrTheCloseBoxButNotByEsc)
{
    struct Case
    {
        const char *name;
        std::function<void(QWidget &)> close;
    };
    const Case cases[] = {
        {"close box", [](QWidget &w) { ModalDriver::closeBox(w); }},
        {"Enter", [](QWidget &w) { ModalDriver::pressKey(w, Qt::Key_Return); }},
        {"access key", [](QWidget &w) { ModalDriver::pressKey(w, Qt::Key_O, Qt::AltModifier); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModalDriver driver;
        // Esc comes first and must leave the dialog open for the closing handler registered after
        // it.
        driver.on("frmAbout", [](QWidget &w) { ModalDriver::pressKey(w, Qt::Key_Escape); });
        driver.on("frmAbout", c.close);
        forms.get<frmAbout>().Display(nullptr);
        EXPECT_FALSE(forms.get<frmAbout>().isLoaded());
        // Drops the form so that the next case does not reuse this one's instance.
        forms.release<frmAbout>();
    }
}

TEST_F(frmAboutTest, HasNoHelpContextOfItsOwn)
{
    ModalDriver driver;
    driver.on("frmAbout", [](QWidget &w) {
        ModalDriver::pressKey(w, Qt::Key_F1);
        ModalDriver::click(w, "btnComm");
    });
    forms.get<frmAbout>().Display(nullptr);
    // Comparing the whole vector also proves that F1 asked for help exactly once.
    EXPECT_EQ(fake.help.contexts, std::vector<int>{0});
}

} // namespace
} // namespace tw::test
