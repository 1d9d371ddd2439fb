#include "platform/dialogs/BoundCheckBox.h"

namespace tw {

BoundCheckBox::BoundCheckBox(const QString &caption, DataControl *source, const QString &field,
                             QWidget *parent)
    : QCheckBox(caption, parent), DataControlBinding(source, field)
{
    // clicked comes from the user (mouse, Space, access key), never from setChecked.
    connect(this, &QCheckBox::clicked, this, [this] { setDataChanged(true); });
}

void BoundCheckBox::showValue(const Variant &value)
{
    setChecked(!value.isNull() && !value.isEmpty() && value.toBool());
    setDataChanged(false);
}

Variant BoundCheckBox::boundValue() const
{
    return Variant(isChecked());
}

} // namespace tw
