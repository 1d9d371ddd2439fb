#include "QtPrinters.h"

#include "platform/dialogs/SystemKeySender.h"
#include "platform/system/QtClipboard.h"
#include "platform/system/QtPendingEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

// A window of this program has the focus: Ctrl+V is posted to its focused control, which pastes
// the clipboard once the events are processed, not while the sender runs.
TEST(PasteKeystroke, AFocusedControlOfThisProgramPastesAfterTheSenderReturned)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *target = new QLineEdit(&window);
    layout->addWidget(other);
    layout->addWidget(target);
    window.show();
    window.activateWindow();
    target->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), target);

    QtClipboard clipboard;
    clipboard.SetText(QStringLiteral("Dim x As Long"));
    EXPECT_EQ(clipboard.GetText(), QStringLiteral("Dim x As Long"));

    SystemKeySender keys;
    keys.sendKeystroke(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target->text(), QString()) << "the sender did not wait for the paste";
    QtPendingEvents events;
    events.process();
    EXPECT_EQ(target->text(), QStringLiteral("Dim x As Long"));
    EXPECT_EQ(other->text(), QString());
}

// No window of this program has the focus and there is no desktop to type into: nothing
// happens, and nothing is reported.
TEST(PasteKeystroke, WithNoWindowToTypeIntoNothingHappens)
{
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    SystemKeySender keys;
    keys.sendKeystroke(Qt::Key_V, Qt::ControlModifier);
    QtPendingEvents().process();
    SUCCEED();
}

} // namespace
} // namespace tw::test
