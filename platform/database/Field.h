#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

namespace tw::dao {

class Recordset;

// One field of a recordset's current row, as `Fields(name)` gives it. Valid while its
// recordset lives.
class Field
{
public:
    Field(Recordset &recordset, QString name) : m_recordset(recordset), m_name(std::move(name)) {}

    const QString &Name() const noexcept { return m_name; }
    Variant Value() const;
    void setValue(const Variant &value) const;

private:
    Recordset &m_recordset;
    QString m_name;
};

} // namespace tw::dao
