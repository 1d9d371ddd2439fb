#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>

namespace tw::test {

// Acts inside modal dialogs from a test. Queue the steps first, then run the code that shows
// the dialogs: each step waits until the modal window with its object name is on top and
// active (or on top for a moment, where the platform does not activate it), and then runs inside
// that window's event loop. A step may open a further dialog (a click whose handler shows one); the
// next step then acts in that one while the first is still running.
//
// No test hangs: when a step finds no window within the timeout, or a modal window stays open
// with no step left for it, the test fails and the driver hides every window, which ends the
// modal loops.
//
// Object names of the dialog runtime: a form's window carries the form's name ("frmAbout"), a
// control its own name ("cDir"), and an element of a control array the array's name with the
// index in parentheses ("btnComm(0)").
//
//     ModalDriver driver;
//     driver.on("frmAbout", [](QWidget &w) { ModalDriver::click(w, "btnComm"); });
//     about.Display(nullptr);
//     EXPECT_EQ(driver.pending(), 0u);
class ModalDriver
{
public:
    using Step = std::function<void(QWidget &window)>;

    explicit ModalDriver(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;
    // Fails the test for every step that never ran.
    ~ModalDriver();

    ModalDriver &on(const QString &windowName, Step step);
    std::size_t pending() const { return m_steps.size(); }

    // The control `name` of `window`; fails the test and gives null when there is none.
    template <typename W = QWidget> static W *find(QWidget &window, const QString &name)
    {
        W *control = window.findChild<W *>(name);
        if (control == nullptr)
            ADD_FAILURE() << "no control " << name.toStdString() << " in "
                          << window.objectName().toStdString();
        return control;
    }
    // Clicks the button `name`.
    static void click(QWidget &window, const QString &name);
    // Presses and releases `key` in the control that has the focus (the window without one),
    // as the keyboard does: keys a control ignores reach the window.
    static void pressKey(QWidget &window, int key, Qt::KeyboardModifiers modifiers = {});
    // Types `text` into the control that has the focus.
    static void typeText(QWidget &window, const QString &text);
    // Presses the window's close box.
    static void closeBox(QWidget &window);

private:
    struct Pending
    {
        QString windowName;
        Step step;
    };

    void poll();
    void rescue(const QString &why);

    std::deque<Pending> m_steps;
    std::chrono::milliseconds m_timeout;
    QTimer m_timer;
    QElapsedTimer m_waiting;
    QPointer<QWidget> m_onTop; // the modal window on top at the last poll
    QElapsedTimer m_onTopSince;
    bool m_dispatched = false; // a step is queued and has not started yet
};

} // namespace tw::test
