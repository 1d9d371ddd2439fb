#include "tools/automation/ArgumentText.h"

#include "platform/automation/Dispatch.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

using namespace tw;
using namespace tw::test;

namespace tw {
// Failure messages show the value with its type.
inline void PrintTo(const Variant &value, std::ostream *out)
{
    *out << debugText(value).toStdString() << " (type " << int(value.type()) << ')';
}
} // namespace tw

namespace {

struct ParseCase
{
    const char *name;
    QString text;
    Variant value;

    friend void PrintTo(const ParseCase &c, std::ostream *out) { *out << c.name; }
};

class ParseArgument : public testing::TestWithParam<ParseCase>
{
};

const ParseCase kParseCases[] = {
    // Whole numbers take the smallest of Integer, Long, Double that holds them.
    {"SmallNumberIsInteger", QStringLiteral("123"), Variant(std::int16_t(123))},
    {"NegativeInteger", QStringLiteral("-32768"), Variant(std::int16_t(-32768))},
    {"PlusSign", QStringLiteral("+7"), Variant(std::int16_t(7))},
    {"LeadingZeros", QStringLiteral("007"), Variant(std::int16_t(7))},
    {"MinusZero", QStringLiteral("-0"), Variant(std::int16_t(0))},
    {"JustOverIntegerIsLong", QStringLiteral("32768"), Variant(std::int32_t(32768))},
    {"NegativeLong", QStringLiteral("-2147483648"), Variant(std::int32_t(-2147483647 - 1))},
    {"JustOverLongIsDouble", QStringLiteral("2147483648"), Variant(2147483648.0)},
    {"HugeWholeNumberIsDouble", QStringLiteral("123456789012345678901234567890"),
     Variant(123456789012345678901234567890.0)},
    // A point or an exponent makes a Double.
    {"Fraction", QStringLiteral("1.5"), Variant(1.5)},
    {"Exponent", QStringLiteral("1e3"), Variant(1000.0)},
    {"ExponentUpperCaseSigned", QStringLiteral("-2.5E-2"), Variant(-0.025)},
    {"PointFirst", QStringLiteral(".5"), Variant(0.5)},
    {"PointLast", QStringLiteral("5."), Variant(5.0)},
    {"Underflow", QStringLiteral("1e-400"), Variant(0.0)},
    {"Denormal", QStringLiteral("4.94065645841247E-324"),
     Variant(std::numeric_limits<double>::denorm_min())},
    {"LargestDouble", QStringLiteral("1.7976931348623157e308"),
     Variant(std::numeric_limits<double>::max())},
    // VB's type characters.
    {"LongCharacter", QStringLiteral("5&"), Variant(std::int32_t(5))},
    {"IntegerCharacter", QStringLiteral("-5%"), Variant(std::int16_t(-5))},
    {"DoubleCharacter", QStringLiteral("5#"), Variant(5.0)},
    {"DoubleCharacterOnFraction", QStringLiteral("2.5e1#"), Variant(25.0)},
    // Keywords, in any case.
    {"True", QStringLiteral("True"), Variant(true)},
    {"FalseLowerCase", QStringLiteral("false"), Variant(false)},
    {"Null", QStringLiteral("NULL"), Variant::null()},
    {"Empty", QStringLiteral("empty"), Variant()},
    {"Nothing", QStringLiteral("Nothing"), Variant(ObjectRef())},
    {"Missing", QStringLiteral("mIssIng"), Variant::missing()},
    // String literals as VB writes them.
    {"QuotedText", QStringLiteral("\"text\""), Variant(QStringLiteral("text"))},
    {"QuotedKeyword", QStringLiteral("\"True\""), Variant(QStringLiteral("True"))},
    {"QuotedNumber", QStringLiteral("\"007\""), Variant(QStringLiteral("007"))},
    {"DoubledQuotes", QStringLiteral("\"say \"\"hi\"\"\""), Variant(QStringLiteral("say \"hi\""))},
    {"EmptyLiteral", QStringLiteral("\"\""), Variant(QString())},
    {"OnlyAQuote", QStringLiteral("\"\"\"\""), Variant(QStringLiteral("\""))},
    // Any other word is a String as written.
    {"Word", QStringLiteral("hello world"), Variant(QStringLiteral("hello world"))},
    {"EmptyWord", QString(), Variant(QString())},
    {"Unterminated", QStringLiteral("\"abc"), Variant(QStringLiteral("\"abc"))},
    {"LoneQuoteInside", QStringLiteral("\"a\"b\""), Variant(QStringLiteral("\"a\"b\""))},
    {"SingleQuoteCharacter", QStringLiteral("\""), Variant(QStringLiteral("\""))},
    {"SpacesAroundANumber", QStringLiteral(" 5"), Variant(QStringLiteral(" 5"))},
    {"LocalDecimalComma", QStringLiteral("1,5"), Variant(QStringLiteral("1,5"))},
    {"Hex", QStringLiteral("&H10"), Variant(QStringLiteral("&H10"))},
    {"SignAlone", QStringLiteral("-"), Variant(QStringLiteral("-"))},
    {"PointAlone", QStringLiteral("."), Variant(QStringLiteral("."))},
    {"ExponentWithoutDigits", QStringLiteral("1e"), Variant(QStringLiteral("1e"))},
    {"TypeCharacterAlone", QStringLiteral("%"), Variant(QStringLiteral("%"))},
    {"LongCharacterOnFraction", QStringLiteral("1.5&"), Variant(QStringLiteral("1.5&"))},
    {"IntegerCharacterOnExponent", QStringLiteral("1e3%"), Variant(QStringLiteral("1e3%"))},
    {"SingleCharacterIsNotOurs", QStringLiteral("1.5!"), Variant(QStringLiteral("1.5!"))},
    {"Infinity", QStringLiteral("inf"), Variant(QStringLiteral("inf"))},
    {"NonAsciiDigits", QStringLiteral("١٢٣"), Variant(QStringLiteral("١٢٣"))},
    {"KeywordWithMore", QStringLiteral("Truey"), Variant(QStringLiteral("Truey"))},
};

} // namespace

TEST_P(ParseArgument, ReadsTheValue)
{
    const ParseCase &c = GetParam();
    const Variant value = parseArgument(c.text);
    EXPECT_EQ(value, c.value);
    // -0.0 == 0.0: the sign is checked apart.
    if (value.type() == Variant::Type::Double) {
        EXPECT_EQ(std::signbit(value.toDouble()), std::signbit(c.value.toDouble()));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseArgument, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(ArgumentText, ANumberOutOfItsTypesRangeIsAnOverflow)
{
    const struct
    {
        QString text;
        QString description;
    } cases[] = {
        {QStringLiteral("32768%"), QStringLiteral("Overflow: 32768% is out of the range of an "
                                                  "Integer")},
        {QStringLiteral("-32769%"), QStringLiteral("Overflow: -32769% is out of the range of an "
                                                   "Integer")},
        {QStringLiteral("2147483648&"), QStringLiteral("Overflow: 2147483648& is out of the range "
                                                       "of a Long")},
        {QStringLiteral("99999999999999999999999&"),
         QStringLiteral("Overflow: 99999999999999999999999& is out of the range of a Long")},
        {QStringLiteral("1e309"), QStringLiteral("Overflow: 1e309 is out of the range of a "
                                                 "Double")},
        {QStringLiteral("-0.0001e400#"), QStringLiteral("Overflow: -0.0001e400# is out of the "
                                                        "range of a Double")},
        {QStringLiteral("1") + QString(400, u'0'),
         QStringLiteral("Overflow: 1%1 is out of the range of a Double").arg(QString(400, u'0'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<PlatformError> error = errorOf([&] { parseArgument(c.text); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::Overflow);
        EXPECT_EQ(error->description(), c.description);
    }
}

TEST(ArgumentText, NegativeUnderflowKeepsItsSign)
{
    EXPECT_TRUE(std::signbit(parseArgument(QStringLiteral("-1e-400")).toDouble()));
}

namespace {

class Named : public DispatchObject
{
public:
    explicit Named(QString name) : m_name(std::move(name)) {}
    QStringList memberNames() const override { return {}; }
    QString interfaceName() const override { return m_name; }
    Variant invoke(const QString &, InvokeKind, std::vector<Variant> &) override
    {
        throw PlatformError(Err::ObjectDoesNotSupport);
    }

private:
    QString m_name;
};

struct FormatCase
{
    const char *name;
    Variant value;
    QString text;

    friend void PrintTo(const FormatCase &c, std::ostream *out) { *out << c.name; }
};

class FormatResult : public testing::TestWithParam<FormatCase>
{
};

const FormatCase kFormatCases[] = {
    {"Empty", Variant(), QStringLiteral("Empty")},
    {"Null", Variant::null(), QStringLiteral("Null")},
    {"Missing", Variant::missing(), QStringLiteral("Missing")},
    {"Nothing", Variant(ObjectRef()), QStringLiteral("Nothing")},
    {"True", Variant(true), QStringLiteral("True")},
    {"False", Variant(false), QStringLiteral("False")},
    {"Integer", Variant(std::int16_t(-12)), QStringLiteral("-12")},
    {"Long", Variant(std::int32_t(100000)), QStringLiteral("100000")},
    {"Double", Variant(1.5), QStringLiteral("1.5")},
    {"WholeDouble", Variant(3.0), QStringLiteral("3")},
    {"LargeDouble", Variant(1e20), QStringLiteral("1E+20")},
    {"SmallDouble", Variant(-2.5e-7), QStringLiteral("-2.5E-7")},
    {"FifteenDigits", Variant(0.1 + 0.2), QStringLiteral("0.3")},
    // Fifteen digits of the largest Double round beyond the range: all its digits are written.
    {"LargestDouble", Variant(std::numeric_limits<double>::max()),
     QStringLiteral("1.7976931348623157E+308")},
    {"LargestNegativeDouble", Variant(-std::numeric_limits<double>::max()),
     QStringLiteral("-1.7976931348623157E+308")},
    {"Text", Variant(QStringLiteral("hello world")), QStringLiteral("hello world")},
    {"EmptyText", Variant(QString()), QString()},
    {"TextOfANumber", Variant(QStringLiteral("007")), QStringLiteral("\"007\"")},
    {"TextOfAKeyword", Variant(QStringLiteral("null")), QStringLiteral("\"null\"")},
    {"TextInQuotes", Variant(QStringLiteral("\"hi\"")), QStringLiteral("\"\"\"hi\"\"\"")},
    {"TextWithAQuoteInside", Variant(QStringLiteral("it's \"x")), QStringLiteral("it's \"x")},
    {"TextThatWouldOverflow", Variant(QStringLiteral("40000%")), QStringLiteral("\"40000%\"")},
    {"NonAsciiText", Variant(QStringLiteral("Grüße ✓")), QStringLiteral("Grüße ✓")},
    {"Object",
     Variant(ObjectRef(std::make_shared<Named>(QStringLiteral("twSnipvault32.QIexChange")))),
     QStringLiteral("<object twSnipvault32.QIexChange>")},
    {"ObjectWithoutInterface", Variant(ObjectRef(std::make_shared<Named>(QString()))),
     QStringLiteral("<object>")},
};

} // namespace

TEST_P(FormatResult, PrintsTheValue)
{
    EXPECT_EQ(formatResult(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatResult, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase> &param) {
                             return std::string(param.param.name);
                         });

// A printed result can be given back as an argument: it reads as the same value (a whole
// Double as the number it is, in the smallest type).
TEST(ArgumentText, APrintedResultReadsBackAsTheSameValue)
{
    for (const FormatCase &c : kFormatCases) {
        SCOPED_TRACE(c.name);
        if (c.value.isObject() && c.value.toObject())
            continue;
        const Variant back = parseArgument(formatResult(c.value));
        if (c.value.type() == Variant::Type::Double) {
            EXPECT_EQ(back.toDouble(), parseArgument(c.text).toDouble());
        } else {
            EXPECT_EQ(back, c.value);
        }
    }
}
