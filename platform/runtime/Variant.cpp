#include "platform/runtime/Variant.h"

#include "platform/runtime/PlatformError.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tw {

namespace {

double parseNumber(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok && trimmed.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        value = double(trimmed.mid(2).toLongLong(&ok, 16));
    if (!ok)
        throw PlatformError(Err::TypeMismatch);
    return value;
}

QString numberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    QString text = QString::number(value, 'g', 15).toUpper();
    // 1E+020 style exponents are written without leading zeros.
    const qsizetype e = text.indexOf(QLatin1Char('E'));
    if (e >= 0) {
        qsizetype digits = e + 2;
        while (digits < text.size() - 1 && text.at(digits) == QLatin1Char('0'))
            text.remove(digits, 1);
    }
    return text;
}

double roundedInRange(double value, double low, double high)
{
    const double r = std::nearbyint(value); // half to even, as the runtime rounds
    if (!std::isfinite(r) || r < low || r > high)
        throw PlatformError(Err::Overflow);
    return r;
}

} // namespace

Variant::Variant(std::int64_t value)
{
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        m_type = Type::Long;
        m_value = std::int32_t(value);
    } else {
        m_type = Type::Double;
        m_value = double(value);
    }
}

bool Variant::isNumeric() const noexcept
{
    switch (m_type) {
    case Type::Boolean:
    case Type::Integer:
    case Type::Long:
    case Type::Double:
        return true;
    default:
        return false;
    }
}

QString Variant::toText() const
{
    switch (m_type) {
    case Type::Empty:
        return {};
    case Type::Null:
        throw PlatformError(Err::InvalidUseOfNull);
    case Type::Boolean:
        return std::get<std::int32_t>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer:
    case Type::Long:
        return QString::number(std::get<std::int32_t>(m_value));
    case Type::Double:
        return numberText(std::get<double>(m_value));
    case Type::String:
        return std::get<QString>(m_value);
    case Type::Missing:
    case Type::Object:
        break;
    }
    throw PlatformError(Err::TypeMismatch);
}

QString Variant::joinText() const
{
    return isNull() ? QString() : toText();
}

QString Variant::toDecimalText() const
{
    if (m_type == Type::String)
        return numberText(parseNumber(std::get<QString>(m_value)));
    if (m_type == Type::Boolean)
        return QString::number(std::get<std::int32_t>(m_value));
    return toText();
}

double Variant::toDouble() const
{
    switch (m_type) {
    case Type::Empty:
        return 0;
    case Type::Null:
        throw PlatformError(Err::InvalidUseOfNull);
    case Type::Boolean:
    case Type::Integer:
    case Type::Long:
        return std::get<std::int32_t>(m_value);
    case Type::Double:
        return std::get<double>(m_value);
    case Type::String:
        return parseNumber(std::get<QString>(m_value));
    case Type::Missing:
    case Type::Object:
        break;
    }
    throw PlatformError(Err::TypeMismatch);
}

std::int32_t Variant::toLong() const
{
    if (m_type == Type::Long || m_type == Type::Integer || m_type == Type::Boolean)
        return std::get<std::int32_t>(m_value);
    return std::int32_t(roundedInRange(toDouble(), std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max()));
}

std::int16_t Variant::toInteger() const
{
    return std::int16_t(roundedInRange(toDouble(), std::numeric_limits<std::int16_t>::min(),
                                       std::numeric_limits<std::int16_t>::max()));
}

bool Variant::toBool() const
{
    if (m_type == Type::String) {
        const QString text = std::get<QString>(m_value).trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return toDouble() != 0;
}

ObjectRef Variant::toObject() const
{
    if (m_type != Type::Object)
        throw PlatformError(Err::TypeMismatch);
    return std::get<ObjectRef>(m_value);
}

Variant Variant::fromQVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Variant::null();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::Short:
        return Variant(std::int16_t(value.toInt()));
    case QMetaType::Int:
        return Variant(std::int32_t(value.toInt()));
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return Variant(std::int64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Variant(value.toDouble());
    default:
        return Variant(value.toString());
    }
}

QVariant Variant::toQVariant() const
{
    switch (m_type) {
    case Type::Empty:
    case Type::Null:
    case Type::Missing:
    case Type::Object:
        return {};
    case Type::Boolean:
    case Type::Integer:
    case Type::Long:
        return QVariant(std::get<std::int32_t>(m_value));
    case Type::Double:
        return QVariant(std::get<double>(m_value));
    case Type::String:
        return QVariant(std::get<QString>(m_value));
    }
    return {};
}

bool operator==(const Variant &a, const Variant &b)
{
    return a.m_type == b.m_type && a.m_value == b.m_value;
}

QString debugText(const Variant &value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
        return QStringLiteral("Empty");
    case Variant::Type::Null:
        return QStringLiteral("Null");
    case Variant::Type::Missing:
        return QStringLiteral("Missing");
    case Variant::Type::Object:
        return QStringLiteral("Object");
    case Variant::Type::String:
        return QLatin1Char('"') + value.toText() + QLatin1Char('"');
    default:
        return value.toText();
    }
}

} // namespace tw
