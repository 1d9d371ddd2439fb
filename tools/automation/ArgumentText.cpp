#include "tools/automation/ArgumentText.h"

#include "platform/automation/Dispatch.h"
#include "platform/runtime/PlatformError.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace tw {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
const QString kNull = QStringLiteral("Null");
const QString kEmpty = QStringLiteral("Empty");
const QString kNothing = QStringLiteral("Nothing");
const QString kMissing = QStringLiteral("Missing");

std::optional<Variant> keyword(const QString &text)
{
    const auto is = [&text](const QString &word) {
        return text.compare(word, Qt::CaseInsensitive) == 0;
    };
    if (is(kTrue))
        return Variant(true);
    if (is(kFalse))
        return Variant(false);
    if (is(kNull))
        return Variant::null();
    if (is(kEmpty))
        return Variant();
    if (is(kNothing))
        return Variant(ObjectRef());
    if (is(kMissing))
        return Variant::missing();
    return std::nullopt;
}

// The text of a String literal "...", with "" for each quote inside; nothing when the text is
// not exactly one such literal.
std::optional<QString> stringLiteral(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return std::nullopt;
    QString value;
    const qsizetype end = text.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        if (text[i] == u'"') {
            if (i + 1 >= end || text[i + 1] != u'"')
                return std::nullopt;
            ++i;
        }
        value += text[i];
    }
    return value;
}

QString quotedLiteral(const QString &value)
{
    QString text = value;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A numeric literal taken apart: [sign] digits [. digits] [E [sign] digits] [type character].
struct NumberLiteral
{
    QByteArray number;   // without the type character and without a leading '+'
    QByteArray integral; // the digits before the point
    QByteArray fraction; // the digits after it
    long long exponent = 0;
    bool negative = false;
    bool isIntegral = true; // no point and no exponent
    char typeCharacter = 0; // '&', '%', '#' or none
};

std::optional<NumberLiteral> numberLiteral(const QString &text)
{
    // Only ASCII can be a number; anything else is a word.
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    QByteArray bytes = text.toLatin1();
    NumberLiteral literal;
    if (!bytes.isEmpty() && QByteArrayView("&%#").contains(bytes.back())) {
        literal.typeCharacter = bytes.back();
        bytes.chop(1);
    }
    qsizetype i = 0;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
        literal.negative = bytes[i] == '-';
        ++i;
    }
    const qsizetype start = i;
    while (i < bytes.size() && isDigit(bytes[i]))
        literal.integral += bytes[i++];
    if (i < bytes.size() && bytes[i] == '.') {
        literal.isIntegral = false;
        ++i;
        while (i < bytes.size() && isDigit(bytes[i]))
            literal.fraction += bytes[i++];
    }
    if (literal.integral.isEmpty() && literal.fraction.isEmpty())
        return std::nullopt;
    if (i < bytes.size() && (bytes[i] == 'e' || bytes[i] == 'E')) {
        literal.isIntegral = false;
        ++i;
        bool negativeExponent = false;
        if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-'))
            negativeExponent = bytes[i++] == '-';
        if (i >= bytes.size() || !isDigit(bytes[i]))
            return std::nullopt;
        constexpr long long cap = 1'000'000'000; // far beyond any double, and no overflow
        while (i < bytes.size() && isDigit(bytes[i]))
            literal.exponent = std::min(cap, literal.exponent * 10 + (bytes[i++] - '0'));
        if (negativeExponent)
            literal.exponent = -literal.exponent;
    }
    if (i != bytes.size())
        return std::nullopt;
    // VB's Integer and Long characters belong to whole numbers only.
    if (!literal.isIntegral && (literal.typeCharacter == '&' || literal.typeCharacter == '%'))
        return std::nullopt;
    literal.number = (literal.negative ? QByteArray("-") : QByteArray()) + bytes.mid(start);
    return literal;
}

[[noreturn]] void overflow(const QString &text, const char *type)
{
    throw PlatformError(Err::Overflow, QStringLiteral("Overflow: %1 is out of the range of %2")
                                           .arg(text, QString::fromLatin1(type)));
}

double doubleValue(const NumberLiteral &literal, const QString &text)
{
    double value = 0;
    const char *begin = literal.number.constData();
    const char *end = begin + literal.number.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc() && stop == end)
        return value;
    if (error != std::errc::result_out_of_range)
        throw PlatformError(Err::TypeMismatch); // the literal was checked: cannot happen
    // Out of range: too large is an overflow, too small is zero. The decimal exponent of the
    // first significant digit tells which.
    const auto leadingZeros = [](const QByteArray &digits) {
        qsizetype zeros = 0;
        while (zeros < digits.size() && digits[zeros] == '0')
            ++zeros;
        return zeros;
    };
    long long magnitude = literal.exponent;
    if (const qsizetype zeros = leadingZeros(literal.integral); zeros < literal.integral.size())
        magnitude += literal.integral.size() - zeros - 1;
    else
        magnitude -= leadingZeros(literal.fraction) + 1;
    if (magnitude > 0)
        overflow(text, "a Double");
    return literal.negative ? -0.0 : 0.0;
}

// A whole number without a point or exponent, when it fits 64 bits.
std::optional<std::int64_t> wholeValue(const NumberLiteral &literal)
{
    std::int64_t value = 0;
    const auto [stop, error] = std::from_chars(
        literal.number.constData(), literal.number.constData() + literal.number.size(), value);
    if (error != std::errc() || stop != literal.number.constData() + literal.number.size())
        return std::nullopt;
    return value;
}

template <typename T> bool fits(std::int64_t value)
{
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

Variant numberValue(const NumberLiteral &literal, const QString &text)
{
    if (literal.typeCharacter == '#' || !literal.isIntegral)
        return Variant(doubleValue(literal, text));
    const std::optional<std::int64_t> whole = wholeValue(literal);
    switch (literal.typeCharacter) {
    case '%':
        if (!whole || !fits<std::int16_t>(*whole))
            overflow(text, "an Integer");
        return Variant(std::int16_t(*whole));
    case '&':
        if (!whole || !fits<std::int32_t>(*whole))
            overflow(text, "a Long");
        return Variant(std::int32_t(*whole));
    default:
        if (whole && fits<std::int16_t>(*whole))
            return Variant(std::int16_t(*whole));
        if (whole && fits<std::int32_t>(*whole))
            return Variant(std::int32_t(*whole));
        return Variant(doubleValue(literal, text));
    }
}

QString objectText(const ObjectRef &object)
{
    if (!object)
        return kNothing;
    const auto dispatch = std::dynamic_pointer_cast<DispatchObject>(object);
    const QString name = dispatch ? dispatch->interfaceName() : QString();
    return name.isEmpty() ? QStringLiteral("<object>") : QStringLiteral("<object %1>").arg(name);
}

// A Double as the runtime writes it, to 15 digits; near the end of the range those can round
// beyond it, and the value is written with the digits that read back exactly instead.
QString doubleText(const Variant &value)
{
    const QString text = value.toText();
    try {
        parseArgument(text);
        return text;
    } catch (const PlatformError &) {
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toUpper();
    }
}

// Whether a String printed as it is reads back as the same String.
bool readsBackAsItself(const QString &text)
{
    try {
        return parseArgument(text) == Variant(text);
    } catch (const PlatformError &) {
        return false;
    }
}

} // namespace

Variant parseArgument(const QString &text)
{
    if (const std::optional<Variant> value = keyword(text))
        return *value;
    if (const std::optional<QString> value = stringLiteral(text))
        return Variant(*value);
    if (const std::optional<NumberLiteral> literal = numberLiteral(text))
        return numberValue(*literal, text);
    return Variant(text);
}

QString formatResult(const Variant &value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
        return kEmpty;
    case Variant::Type::Null:
        return kNull;
    case Variant::Type::Missing:
        return kMissing;
    case Variant::Type::Object:
        return objectText(value.toObject());
    case Variant::Type::String: {
        const QString text = value.toText();
        return readsBackAsItself(text) ? text : quotedLiteral(text);
    }
    case Variant::Type::Double:
        return doubleText(value);
    case Variant::Type::Boolean:
    case Variant::Type::Integer:
    case Variant::Type::Long:
        break;
    }
    return value.toText();
}

} // namespace tw
