#pragma once

#include "platform/runtime/Object.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <variant>

namespace tw {

// The runtime's variant value. Booleans are stored as the runtime stores them, -1 and 0.
// Conversions raise PlatformError with the runtime's numbers (13 type mismatch, 6 overflow,
// 94 invalid use of Null).
class Variant
{
public:
    enum class Type { Empty, Null, Missing, Boolean, Integer, Long, Double, String, Object };

    Variant() = default; // Empty
    Variant(bool value) : m_type(Type::Boolean), m_value(std::int32_t(value ? -1 : 0)) {}
    Variant(std::int16_t value) : m_type(Type::Integer), m_value(std::int32_t(value)) {}
    Variant(std::int32_t value) : m_type(Type::Long), m_value(value) {}
    Variant(std::int64_t value);
    Variant(double value) : m_type(Type::Double), m_value(value) {}
    Variant(QString value) : m_type(Type::String), m_value(std::move(value)) {}
    Variant(const char *value) : Variant(QString::fromUtf8(value)) {}
    Variant(ObjectRef value) : m_type(Type::Object), m_value(std::move(value)) {}

    static Variant null() { return Variant(Type::Null); }
    // The marker an automation call passes for an omitted optional argument.
    static Variant missing() { return Variant(Type::Missing); }

    Type type() const noexcept { return m_type; }
    bool isEmpty() const noexcept { return m_type == Type::Empty; }
    bool isNull() const noexcept { return m_type == Type::Null; }
    bool isMissing() const noexcept { return m_type == Type::Missing; }
    bool isObject() const noexcept { return m_type == Type::Object; }
    bool isNumeric() const noexcept;

    // The runtime's text form: Empty "", True "True", numbers in decimal; Null raises 94.
    QString toText() const;
    // The text that joining with "" gives: as toText, but Null gives "".
    QString joinText() const;
    // The value as a decimal number text (a numeric string is converted first).
    QString toDecimalText() const;

    std::int16_t toInteger() const; // rounds half to even, 6 when out of range
    std::int32_t toLong() const;
    double toDouble() const;
    bool toBool() const;
    ObjectRef toObject() const; // 13 unless the value is an object (a Null object is allowed)

    // Bridges to the database layer: a null QVariant is Null.
    static Variant fromQVariant(const QVariant &value);
    QVariant toQVariant() const;

    // Same type and value; objects compare by identity.
    friend bool operator==(const Variant &a, const Variant &b);

private:
    explicit Variant(Type type) : m_type(type) {}

    Type m_type = Type::Empty;
    std::variant<std::monostate, std::int32_t, double, QString, ObjectRef> m_value;
};

// For test output and logging.
QString debugText(const Variant &value);

} // namespace tw
