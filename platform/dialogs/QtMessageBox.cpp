/*
 * Translates a style number into a QMessageBox and the clicked button back into an answer number.
 * present takes the icon and the button set from separate bit fields of the style, runs the box
 * modally and passes the result to answerOf.
 */
#include "platform/dialogs/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace tw {

namespace {

QMessageBox::Icon iconOf(int style)
{
    switch (style & MsgStyle::IconMask) {
    case MsgStyle::Critical:
        return QMessageBox::Critical;
    case MsgStyle::Question:
        return QMessageBox::Question;
    case MsgStyle::Exclamation:
        return QMessageBox::Warning;
    case MsgStyle::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSet
{
    // The escape member names the button that the Escape key and closing the box count as.
    // NoButton means that present names none and leaves the matter to QMessageBox.
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton escape;
};

ButtonSet buttonsOf(int style)
{
    switch (style & MsgStyle::ButtonsMask) {
    case 1:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
    case MsgStyle::AbortRetryIgnore:
        return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                QMessageBox::NoButton};
    case 3:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel};
    case MsgStyle::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton};
    case 5:
        return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel};
    // Button values not listed above get a lone OK, which Escape presses too.
    default:
        return {QMessageBox::Ok, QMessageBox::Ok};
    }
}

int answerOf(QMessageBox::StandardButton button, int style)
{
    switch (button) {
    case QMessageBox::Ok:
        return MsgAnswer::Ok;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    // A result that is none of the buttons above is answered from the style alone.
    default:
        return unrefusedAnswer(style);
    }
}

} // namespace

int QtMessageBox::present(const QString &text, int style, const QString &title)
{
    // QMessageBox needs a QApplication. With no application object, or one without widgets, the
    // cast gives null and the text goes to the fallback.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) {
        StderrMessageBox fallback;
        return fallback.show(text, style, title);
    }
    const ButtonSet set = buttonsOf(style);
    // The active window becomes the parent, so the box opens over it; without one the box stands
    // alone.
    QMessageBox box(iconOf(style), title, text, set.buttons, QApplication::activeWindow());
    if (set.escape != QMessageBox::NoButton)
        box.setEscapeButton(set.escape);
    // exec blocks until the box closes and returns the value of the standard button.
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    return answerOf(clicked, style);
}

} // namespace tw
