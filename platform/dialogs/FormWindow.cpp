#include "platform/dialogs/FormWindow.h"

#include "platform/dialogs/CommandButton.h"
#include "platform/dialogs/DialogFonts.h"
#include "platform/dialogs/Form.h"
#include "platform/dialogs/HelpViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

namespace tw {

FormWindow::FormWindow(Form &form, TwipsScale scale)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_form(&form), m_scale(scale)
{
    setSizeGripEnabled(false);
    // The controls inherit it: the twips of every form were drawn for captions in this size,
    // not in the desktop's, which is larger and runs them into the frames.
    setFont(dialogFont(m_scale));
}

FormWindow::~FormWindow() = default;

QString FormWindow::arrayItemName(const QString &arrayName, int index)
{
    return QStringLiteral("%1(%2)").arg(arrayName).arg(index);
}

void FormWindow::setClientSize(const TwipsSize &size)
{
    setFixedSize(m_scale.toPixels(size));
}

void FormWindow::setClientPosition(const TwipsPoint &position)
{
    setGeometry(QRect(m_scale.toPixels(position), size()));
}

QPushButton *FormWindow::addButton(const QString &name, const QString &caption,
                                   const TwipsRect &place, std::function<void()> onClick,
                                   QWidget *container)
{
    auto *button = addTo<CommandButton>(container, name, place, caption);
    // Enter is dispatched by the window, so Qt's moving default must not pick a button itself.
    button->setAutoDefault(false);
    onEvent(button, &QPushButton::clicked, std::move(onClick));
    return button;
}

QPushButton *FormWindow::addButton(const QString &arrayName, int index, const QString &caption,
                                   const TwipsRect &place, std::function<void(int)> onClick)
{
    return addButton(arrayItemName(arrayName, index), caption, place,
                     [onClick = std::move(onClick), index] { onClick(index); });
}

QFrame *FormWindow::addLine(const QString &name, const TwipsPoint &from, const TwipsPoint &to)
{
    const QPoint a = m_scale.toPixels(from);
    const QPoint b = m_scale.toPixels(to);
    auto *line = new QFrame(this);
    line->setObjectName(name);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    if (a.y() == b.y()) {
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(std::min(a.x(), b.x()), a.y(), std::abs(b.x() - a.x()) + 1, 1);
    } else {
        line->setFrameShape(QFrame::VLine);
        line->setGeometry(a.x(), std::min(a.y(), b.y()), 1, std::abs(b.y() - a.y()) + 1);
    }
    return line;
}

void FormWindow::setDefaultButton(QPushButton *button)
{
    if (m_default)
        m_default->setDefault(false);
    m_default = button;
    if (button != nullptr)
        button->setDefault(true);
}

void FormWindow::setCancelButton(QPushButton *button)
{
    m_cancel = button;
}

void FormWindow::setTabSequence(const QList<QWidget *> &controls)
{
    m_tabSequence.clear();
    for (QWidget *control : controls)
        m_tabSequence.append(control);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

QList<QWidget *> FormWindow::tabSequence() const
{
    QList<QWidget *> controls;
    for (const QPointer<QWidget> &control : m_tabSequence)
        if (control)
            controls.append(control);
    return controls;
}

void FormWindow::focusFirstControl()
{
    const auto canTakeFocus = [this](const QWidget *w) {
        return w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus);
    };
    for (QWidget *control : tabSequence()) {
        if (canTakeFocus(control)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (canTakeFocus(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void FormWindow::prepareToShow()
{
    // A dialog that belongs to the window the user was working in stays out of the task bar.
    QWidget *active = QApplication::activeWindow();
    if (active != nullptr && active != this && active->windowHandle() != nullptr) {
        winId();
        if (QWindow *handle = windowHandle())
            handle->setTransientParent(active->windowHandle());
    }
    if (focusWidget() == nullptr)
        focusFirstControl();
    m_reactivate = false;
}

void FormWindow::setVisible(bool visible)
{
    const bool hiding = !visible && isVisible();
    QDialog::setVisible(visible);
    if (hiding && m_form != nullptr)
        m_form->windowHidden();
}

void FormWindow::dispatch(const std::function<void()> &handler)
{
    if (m_form != nullptr)
        m_form->raiseEvent(handler);
}

bool FormWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // Activate comes again only when the user returns from another form, not from a
        // message box or another program.
        if (isVisible() && qobject_cast<FormWindow *>(QApplication::activeWindow()) != nullptr)
            m_reactivate = true;
        break;
    case QEvent::WindowActivate:
        if (m_reactivate && m_form != nullptr) {
            m_reactivate = false;
            m_form->activate();
        }
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (plain) {
            if (m_cancel && m_cancel->isVisible() && m_cancel->isEnabled())
                m_cancel->click();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (plain) {
            auto *focused = qobject_cast<QPushButton *>(focusWidget());
            QPushButton *target = focused != nullptr ? focused : m_default.data();
            if (target != nullptr && target->isVisible() && target->isEnabled())
                target->click();
            event->accept();
            return;
        }
        break;
    case Qt::Key_F1:
        if (plain) {
            const int context = m_helpContextId;
            dispatch([this, context] { m_form->services().helpViewer.showHelp(context, this); });
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    // The close box asks the form; the window goes only when QueryUnload and Unload agree.
    event->ignore();
    dispatch([this] { m_form->unloadFor(UnloadMode::FormControlMenu); });
}

} // namespace tw
