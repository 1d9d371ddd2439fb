#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

namespace tw::dao {

// A control bound to a field of a data control's current row: a text box or a check box of a
// dialog, or a plain value in a test. The data control shows the field's value through it and
// saves its value into the row when the user has changed it.
class DataBinding
{
public:
    // The name of the bound field; empty when the control is bound to none (yet).
    virtual QString dataField() const = 0;
    // Shows the field's value of the row that became current; the control is unchanged again.
    virtual void showValue(const Variant &value) = 0;
    // The value to save into the field.
    virtual Variant boundValue() const = 0;
    // True when the user changed the value since it was shown.
    virtual bool dataChanged() const = 0;

protected:
    ~DataBinding() = default;
};

} // namespace tw::dao
