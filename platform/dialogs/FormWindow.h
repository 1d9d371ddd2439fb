#pragma once

#include "platform/dialogs/TwipsScale.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>

#include <functional>

class QFrame;

namespace tw {

class Form;

// The window of a loaded form: a fixed dialog frame without minimise and maximise boxes, its
// controls placed in twips. It routes what the user does to the form's events: the close box
// to QueryUnload and Unload, Esc to the cancel button (nothing without one), Enter to the
// focused command button or else the default button, F1 to the help context.
//
// Object names: the window carries the form's name ("frmAbout"), each control its own name,
// and an element of a control array the array's name with the index in parentheses
// ("btnComm(0)").
class FormWindow final : public QDialog
{
    Q_OBJECT

public:
    FormWindow(Form &form, TwipsScale scale);
    ~FormWindow() override;

    // The form, or null once the window has been unloaded.
    Form *form() const { return m_form; }
    const TwipsScale &scale() const { return m_scale; }

    static QString arrayItemName(const QString &arrayName, int index);

    // Design of the window.
    void setClientSize(const TwipsSize &size);
    // Places the client area on the screen (for a form that opens where it was designed).
    void setClientPosition(const TwipsPoint &position);

    // A control of type W, created as W(args..., parent) in the window or in `container`
    // (places inside a container are relative to it).
    template <typename W, typename... Args>
    W *add(const QString &name, const TwipsRect &place, Args &&...args)
    {
        return addTo<W>(nullptr, name, place, std::forward<Args>(args)...);
    }
    template <typename W, typename... Args>
    W *addTo(QWidget *container, const QString &name, const TwipsRect &place, Args &&...args)
    {
        auto *widget = new W(std::forward<Args>(args)..., container ? container : this);
        widget->setObjectName(name);
        widget->setGeometry(m_scale.toPixels(place));
        return widget;
    }

    // A command button whose click runs `onClick` as an event of the form.
    QPushButton *addButton(const QString &name, const QString &caption, const TwipsRect &place,
                           std::function<void()> onClick, QWidget *container = nullptr);
    // Element `index` of the command button array `arrayName`; its click passes the index.
    QPushButton *addButton(const QString &arrayName, int index, const QString &caption,
                           const TwipsRect &place, std::function<void(int)> onClick);
    // A line from one point to another; horizontal or vertical.
    QFrame *addLine(const QString &name, const TwipsPoint &from, const TwipsPoint &to);

    // Runs `handler` as an event of the form whenever `sender` emits `signal`.
    template <typename Sender, typename Signal>
    void onEvent(Sender *sender, Signal signal, std::function<void()> handler)
    {
        connect(sender, signal, this, [this, handler = std::move(handler)] { dispatch(handler); });
    }

    void setDefaultButton(QPushButton *button);
    void setCancelButton(QPushButton *button);
    QPushButton *defaultButton() const { return m_default; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The tab order: the controls in the order Tab visits them, the first one taking the focus
    // when the window opens.
    void setTabSequence(const QList<QWidget *> &controls);
    QList<QWidget *> tabSequence() const;
    void focusFirstControl();

    void setHelpContextId(int context) { m_helpContextId = context; }
    int helpContextId() const { return m_helpContextId; }

    void setVisible(bool visible) override;
    // Esc and the close box are the form's business: nothing hides the window behind its back.
    void reject() override {}

private:
    friend class Form;

    void detach() { m_form = nullptr; }
    void prepareToShow();
    void dispatch(const std::function<void()> &handler);

    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    Form *m_form;
    TwipsScale m_scale;
    QPointer<QPushButton> m_default;
    QPointer<QPushButton> m_cancel;
    QList<QPointer<QWidget>> m_tabSequence;
    int m_helpContextId = 0;
    // Set when another form took the activation, so that coming back raises Activate.
    bool m_reactivate = false;
};

} // namespace tw
