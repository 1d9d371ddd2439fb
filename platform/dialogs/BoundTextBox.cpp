/*
 * Moves a field's value into a line edit and back, with the user's edits raising the changed flag
 * and showValue clearing it.
 */
#include "platform/dialogs/BoundTextBox.h"

namespace tw {

BoundTextBox::BoundTextBox(DataControl *source, const QString &field, QWidget *parent)
    : QLineEdit(parent), DataControlBinding(source, field)
{
    // textEdited comes from the user only, never from setText.
    connect(this, &QLineEdit::textEdited, this, [this] { setDataChanged(true); });
}

void BoundTextBox::showValue(const Variant &value)
{
    setText(value.joinText());
    // setText leaves the cursor at the end, which would scroll a long value to its tail.
    setCursorPosition(0);
    setDataChanged(false);
}

Variant BoundTextBox::boundValue() const
{
    const QString shown = text();
    return shown.isEmpty() ? Variant::null() : Variant(shown);
}

} // namespace tw
