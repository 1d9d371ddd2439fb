#pragma once

#include "platform/database/DataBinding.h"

#include <QPointer>
#include <QString>

namespace tw {

class DataControl;

// What every control bound to a data control shares: its data source, chosen when the control
// is made, and the name of its field, which may change while the dialog runs (an empty name
// binds to no field). The data control shows the field of its current row through the control
// and saves the control's value when the user changed it (DataChanged).
class DataControlBinding : public dao::DataBinding
{
public:
    DataControlBinding(const DataControlBinding &) = delete;
    DataControlBinding &operator=(const DataControlBinding &) = delete;

    DataControl *dataSource() const;
    QString dataField() const override { return m_field; }
    // Takes effect when the data control next shows a row (Refresh).
    void setDataField(const QString &field) { m_field = field; }
    bool dataChanged() const override { return m_changed; }
    void setDataChanged(bool changed) { m_changed = changed; }

protected:
    DataControlBinding(DataControl *source, QString field);
    ~DataControlBinding(); // unbinds, unless the data control went first

private:
    QPointer<DataControl> m_source;
    QString m_field;
    bool m_changed = false;
};

} // namespace tw
