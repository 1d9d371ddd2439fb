#pragma once

#include "platform/runtime/Variant.h"

#include <QString>
#include <QVariant>

namespace tw::dao {

// What a field holds, from the type its table declares. SQLite stores any value in any column;
// the kind decides how a stored value reads as a Variant and how a Variant is stored.
enum class ColumnKind {
    Any,     // no declared type: values read as they were stored
    Text,    // text and long text
    Boolean, // yes/no: stored as -1/0, read as Boolean
    Integer, // 16-bit integer
    Long,    // 32-bit integer and counter
    Double,
};

ColumnKind columnKindOf(const QString &declaredType);

// The field's value as the engine gives it: Null for an empty field.
Variant readValue(const QVariant &stored, ColumnKind kind);

// The value to store for `value`; raises 3421 naming `field` when it does not convert.
QVariant storedValue(const Variant &value, ColumnKind kind, const QString &field);

} // namespace tw::dao
