/*
 * Edits by the user mark the field changed, a value shown from outside clears the mark, and empty
 * text becomes Null.
 */
#include "platform/database/BoundField.h"

namespace tw::dao {

void BoundField::setText(const QString &text)
{
    m_value = text.isEmpty() ? Variant::null() : Variant(text);
    m_changed = true;
}

void BoundField::setValue(const Variant &value)
{
    m_value = value;
    m_changed = true;
}

void BoundField::showValue(const Variant &value)
{
    m_value = value;
    m_changed = false;
}

} // namespace tw::dao
