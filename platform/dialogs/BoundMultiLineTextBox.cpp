/*
 * Converts between the LF line breaks of the editor and the CR LF of the stored value, and tells
 * the user's edits from text put in by showing a row. A shown value goes in through setText, and
 * the value to save comes out through text(), so both directions use the same pair of breaks.
 */
#include "platform/dialogs/BoundMultiLineTextBox.h"

#include <QScopedValueRollback>

namespace tw {

namespace {
const QString kStoredBreak = QStringLiteral("\r\n");
}

BoundMultiLineTextBox::BoundMultiLineTextBox(DataControl *source, const QString &field,
                                             QWidget *parent)
    : QPlainTextEdit(parent), DataControlBinding(source, field)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            setDataChanged(true);
    });
}

QString BoundMultiLineTextBox::text() const
{
    QString stored = toPlainText();
    stored.replace(QLatin1Char('\n'), kStoredBreak);
    return stored;
}

void BoundMultiLineTextBox::setText(const QString &text)
{
    // The editor splits lines at CR as well as LF: a stored CR LF is one line break.
    QString shown = text;
    shown.replace(kStoredBreak, QStringLiteral("\n"));
    setPlainText(shown);
}

void BoundMultiLineTextBox::showValue(const Variant &value)
{
    // textChanged fires for setPlainText too, so the flag must be up before setText runs. A
    // setText called from elsewhere does mark the value changed.
    const QScopedValueRollback showing(m_showing, true);
    setText(value.joinText());
    setDataChanged(false);
}

Variant BoundMultiLineTextBox::boundValue() const
{
    const QString stored = text();
    return stored.isEmpty() ? Variant::null() : Variant(stored);
}

} // namespace tw
