#include "platform/database/Field.h"

#include "platform/database/Recordset.h"

namespace tw::dao {

Variant Field::Value() const
{
    return m_recordset.Collect(m_name);
}

void Field::setValue(const Variant &value) const
{
    m_recordset.setCollect(m_name, value);
}

} // namespace tw::dao
