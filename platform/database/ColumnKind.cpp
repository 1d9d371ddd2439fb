/*
 * Translates between what SQLite holds and what the system's code sees. A column's declared type
 * is reduced to a kind, and that kind then steers both directions: reading prefers the kind's own
 * Variant type but keeps a value that does not fit, while storing converts strictly and raises an
 * error that names the field.
 */
#include "platform/database/ColumnKind.h"

#include "platform/database/DaoErrors.h"

#include <limits>

namespace tw::dao {

ColumnKind columnKindOf(const QString &declaredType)
{
    const QString type = declaredType.toUpper();
    const auto has = [&type](const char *word) { return type.contains(QLatin1String(word)); };
    if (type.isEmpty())
        return ColumnKind::Any;
    // The words are searched anywhere in the type and the first hit wins, so the order matters:
    // LONGTEXT must meet TEXT here before LONG below.
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("MEMO"))
        return ColumnKind::Text;
    if (has("BOOL") || has("YESNO") || type == QLatin1String("BIT"))
        return ColumnKind::Boolean;
    // Tested before INT, which SMALLINT also contains.
    if (has("SMALLINT") || has("SHORT"))
        return ColumnKind::Integer;
    if (has("INT") || has("COUNTER") || has("LONG"))
        return ColumnKind::Long;
    if (has("REAL") || has("DOUB") || has("FLOA") || has("NUMERIC") || has("DECIMAL"))
        return ColumnKind::Double;
    return ColumnKind::Any;
}

Variant readValue(const QVariant &stored, ColumnKind kind)
{
    if (!stored.isValid() || stored.isNull())
        return Variant::null();
    const bool numeric = stored.typeId() == QMetaType::LongLong ||
                         stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::Double;
    switch (kind) {
    case ColumnKind::Text:
        return Variant(stored.toString());
    case ColumnKind::Boolean:
        if (numeric)
            return Variant(stored.toDouble() != 0);
        break;
    case ColumnKind::Integer:
        if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int) {
            const qlonglong value = stored.toLongLong();
            if (value >= std::numeric_limits<std::int16_t>::min() &&
                value <= std::numeric_limits<std::int16_t>::max())
                return Variant(std::int16_t(value));
            // A stored 40000 exceeds 32767, so it reads as a wider number instead of being cut to
            // 16 bits.
            return Variant(std::int64_t(value));
        }
        break;
    case ColumnKind::Long:
        if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
            return Variant(std::int64_t(stored.toLongLong()));
        break;
    case ColumnKind::Double:
        if (numeric)
            return Variant(stored.toDouble());
        break;
    case ColumnKind::Any:
        break;
    }
    // Reached by a value whose storage does not match the kind, such as the text "abc" in a Long
    // column; it reads as it was stored.
    return Variant::fromQVariant(stored);
}

QVariant storedValue(const Variant &value, ColumnKind kind, const QString &field)
{
    // An invalid QVariant binds as SQL NULL.
    if (value.isNull() || value.isEmpty())
        return QVariant();
    if (value.isObject() || value.isMissing())
        throw conversionError(field);
    try {
        switch (kind) {
        case ColumnKind::Text:
            return QVariant(value.toText());
        case ColumnKind::Boolean:
            return QVariant(value.toBool() ? -1 : 0);
        case ColumnKind::Integer:
            return QVariant(int(value.toInteger()));
        case ColumnKind::Long:
            return QVariant(value.toLong());
        case ColumnKind::Double:
            return QVariant(value.toDouble());
        case ColumnKind::Any:
            break;
        }
    } catch (const PlatformError &) {
        // Replaces the runtime's conversion error, which cannot know the field, with one that
        // names it.
        throw conversionError(field);
    }
    return value.toQVariant();
}

} // namespace tw::dao
