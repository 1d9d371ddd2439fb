#pragma once

#include "platform/dialogs/DataControlBinding.h"

#include <QCheckBox>

namespace tw {

// A check box bound to a yes/no field of a data control's current row: ticked for True,
// clear for False and for an empty field. A click by the user marks the value changed; it
// saves True (-1) or False (0).
class BoundCheckBox final : public QCheckBox, public DataControlBinding
{
    Q_OBJECT

public:
    BoundCheckBox(const QString &caption, DataControl *source, const QString &field,
                  QWidget *parent = nullptr);

    void showValue(const Variant &value) override;
    Variant boundValue() const override;
};

} // namespace tw
