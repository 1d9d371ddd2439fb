#include "platform/runtime/Variant.h"
#include "platform/runtime/PlatformError.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <functional>

using tw::PlatformError;
using tw::Variant;

namespace {

int errorOf(const std::function<void()> &f)
{
    return tw::test::raisedErrorNumber(f);
}

} // namespace

TEST(Variant, BooleansAreMinusOneAndZero)
{
    EXPECT_EQ(Variant(true).toLong(), -1);
    EXPECT_EQ(Variant(false).toLong(), 0);
    EXPECT_EQ(Variant(true).toText(), QStringLiteral("True"));
    EXPECT_EQ(Variant(true).toDecimalText(), QStringLiteral("-1"));
}

TEST(Variant, TextForms)
{
    struct Case
    {
        Variant value;
        const char *text;
    };
    const Case cases[] = {
        {Variant(), ""},
        {Variant(std::int16_t(-7)), "-7"},
        {Variant(123456), "123456"},
        {Variant(1.5), "1.5"},
        {Variant(2.0), "2"},
        {Variant(QStringLiteral("\u00e8\u4e2d")), "\u00e8\u4e2d"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value.toText(), QString::fromUtf8(c.text)) << c.text;
}

TEST(Variant, NullJoinsAsEmptyButRaisesWhereTextIsRequired)
{
    EXPECT_EQ(Variant::null().joinText(), QString());
    EXPECT_EQ(errorOf([] { (void)Variant::null().toText(); }), 94);
    EXPECT_EQ(errorOf([] { (void)Variant::null().toLong(); }), 94);
}

TEST(Variant, NumericConversionsRaiseTheRuntimeErrors)
{
    EXPECT_EQ(Variant(QStringLiteral("7")).toInteger(), 7);
    EXPECT_EQ(Variant(QStringLiteral(" 42 ")).toLong(), 42);
    EXPECT_EQ(Variant(2.5).toLong(), 2); // half to even
    EXPECT_EQ(Variant(3.5).toLong(), 4);
    EXPECT_EQ(errorOf([] { (void)Variant(QStringLiteral("x")).toInteger(); }), 13);
    EXPECT_EQ(errorOf([] { (void)Variant(QStringLiteral(" ")).toInteger(); }), 13);
    EXPECT_EQ(errorOf([] { (void)Variant(QStringLiteral(">")).toInteger(); }), 13);
    EXPECT_EQ(errorOf([] { (void)Variant(40000).toInteger(); }), 6);
    EXPECT_EQ(errorOf([] { (void)Variant::missing().toText(); }), 13);
    EXPECT_EQ(Variant(QStringLiteral("12")).toDecimalText(), QStringLiteral("12"));
}

TEST(Variant, ObjectsCompareByIdentity)
{
    auto a = std::make_shared<tw::Object>();
    auto b = std::make_shared<tw::Object>();
    EXPECT_EQ(Variant(tw::ObjectRef(a)), Variant(tw::ObjectRef(a)));
    EXPECT_FALSE(Variant(tw::ObjectRef(a)) == Variant(tw::ObjectRef(b)));
    EXPECT_EQ(Variant(tw::ObjectRef(a)).toObject(), a);
    EXPECT_EQ(errorOf([] { (void)Variant(1).toObject(); }), 13);
}

TEST(Variant, DatabaseBridgeKeepsNull)
{
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant(5)), Variant(5));
    EXPECT_EQ(Variant::fromQVariant(QVariant(true)), Variant(true));
    EXPECT_EQ(Variant(QStringLiteral("a")).toQVariant(), QVariant(QStringLiteral("a")));
    EXPECT_FALSE(Variant::null().toQVariant().isValid());
}
