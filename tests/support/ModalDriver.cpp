#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

namespace tw::test {

namespace {

constexpr qint64 kActivationGraceMs = 200;

QWidget *keyTarget(QWidget &window)
{
    QWidget *focused = window.focusWidget();
    return focused != nullptr ? focused : &window;
}

} // namespace

ModalDriver::ModalDriver(std::chrono::milliseconds timeout) : m_timeout(timeout)
{
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
    m_waiting.start();
    m_onTopSince.start();
}

ModalDriver::~ModalDriver()
{
    for (const Pending &p : m_steps)
        ADD_FAILURE() << "a step for " << p.windowName.toStdString() << " never ran";
}

ModalDriver &ModalDriver::on(const QString &windowName, Step step)
{
    if (m_steps.empty())
        m_waiting.restart();
    m_steps.push_back({windowName, std::move(step)});
    return *this;
}

void ModalDriver::poll()
{
    if (m_dispatched)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (m_steps.empty()) {
        if (modal == nullptr)
            m_waiting.restart();
        else if (m_waiting.elapsed() > m_timeout.count())
            rescue(QStringLiteral("the modal window %1 stayed open with no step left for it")
                       .arg(modal->objectName()));
        return;
    }
    const Pending &next = m_steps.front();
    if (modal != m_onTop) {
        m_onTop = modal;
        m_onTopSince.restart();
    }
    // A window is normally active a moment after it shows. The offscreen platform does not
    // activate a window shown again after a hide, so after a grace period the step runs anyway.
    const bool ready = modal != nullptr && modal->objectName() == next.windowName &&
                       modal->isVisible() &&
                       (modal->isActiveWindow() || m_onTopSince.elapsed() > kActivationGraceMs);
    if (!ready) {
        if (m_waiting.elapsed() > m_timeout.count())
            rescue(QStringLiteral("no active modal window %1 appeared (on top: %2)")
                       .arg(next.windowName,
                            modal != nullptr ? modal->objectName() : QStringLiteral("none")));
        return;
    }
    // The step runs from a queued call, not from the timer's own slot: Qt does not fire a
    // timer again while its slot runs, and a step that opens a further dialog must leave the
    // timer free to drive that one.
    m_dispatched = true;
    QMetaObject::invokeMethod(
        &m_timer,
        [this, step = std::move(m_steps.front().step), window = QPointer<QWidget>(modal)] {
            m_dispatched = false;
            m_waiting.restart();
            if (window)
                step(*window);
            m_waiting.restart();
        },
        Qt::QueuedConnection);
    m_steps.pop_front();
}

void ModalDriver::rescue(const QString &why)
{
    ADD_FAILURE() << why.toStdString();
    // The first waiting step is the one `why` speaks of.
    for (std::size_t i = 1; i < m_steps.size(); ++i)
        ADD_FAILURE() << "a step for " << m_steps[i].windowName.toStdString() << " never ran";
    m_steps.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->hide();
    m_waiting.restart();
}

void ModalDriver::click(QWidget &window, const QString &name)
{
    if (auto *button = find<QAbstractButton>(window, name))
        button->click();
}

void ModalDriver::pressKey(QWidget &window, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = keyTarget(window);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(keyTarget(window), &release);
}

void ModalDriver::typeText(QWidget &window, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(keyTarget(window), &press);
    }
}

void ModalDriver::closeBox(QWidget &window)
{
    window.close();
}

} // namespace tw::test
