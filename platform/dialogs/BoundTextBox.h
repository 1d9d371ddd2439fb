#pragma once

#include "platform/dialogs/DataControlBinding.h"

#include <QLineEdit>

namespace tw {

// A single-line text box bound to a field of a data control's current row. Typing marks the
// value changed; showing a row replaces the text and forgets what was typed. An empty text
// stands for an empty (Null) field.
class BoundTextBox final : public QLineEdit, public DataControlBinding
{
    Q_OBJECT

public:
    // Bound to nothing when `source` is null; `field` may be set later (setDataField).
    BoundTextBox(DataControl *source, const QString &field, QWidget *parent = nullptr);
    explicit BoundTextBox(DataControl *source, QWidget *parent = nullptr)
        : BoundTextBox(source, QString(), parent)
    {}

    void showValue(const Variant &value) override;
    Variant boundValue() const override;
};

} // namespace tw
