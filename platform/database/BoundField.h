#pragma once

#include "platform/database/DataBinding.h"

namespace tw::dao {

// A bound value without a widget: what a text box or check box holds, the name of its field
// (which may change while the dialog runs) and whether the user changed it. Widgets keep one and
// forward the user's edits to it; tests use it directly.
class BoundField : public DataBinding
{
public:
    explicit BoundField(QString dataField = QString()) : m_dataField(std::move(dataField)) {}
    virtual ~BoundField() = default;

    QString dataField() const override { return m_dataField; }
    void setDataField(const QString &dataField) { m_dataField = dataField; }

    // What the user typed: an empty text stands for an empty (Null) field.
    void setText(const QString &text);
    // What the user chose, for a check box: True or False.
    void setValue(const Variant &value);
    // The text shown: an empty field shows as "".
    QString text() const { return m_value.joinText(); }
    const Variant &value() const noexcept { return m_value; }

    void showValue(const Variant &value) override;
    Variant boundValue() const override { return m_value; }
    bool dataChanged() const override { return m_changed; }
    void setDataChanged(bool changed) { m_changed = changed; }

private:
    QString m_dataField;
    Variant m_value = Variant::null();
    bool m_changed = false;
};

} // namespace tw::dao
