/*
 * Checks how basLib::FillPlaceholders replaces <#n#> markers in a template by the text of nine
 * values, and which runtime error number a bad template or value raises. Tables of templates go
 * through fill() for the resulting text and through errorOf() for the error number. Both use the
 * shared array from values() by default, and the last test passes a changed copy instead.
 */
#include "insert/basLib.h"

#include "platform/runtime/PlatformError.h"

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// Values 1 to 8 and the module name (value 9), with the kinds of value a row can hold.
const std::array<Variant, 9> &values()
{
    // The number in a marker counts from 1 and the array from 0, so <#4#> takes element 3 and
    // gives "42".
    static const std::array<Variant, 9> v = {
        Variant(QStringLiteral("x")),                              // <#1#>
        Variant(QStringLiteral("Long")),                           // <#2#>
        Variant::null(),                                           // <#3#>
        Variant(std::int16_t(42)),                                 // <#4#>
        Variant(true),                                             // <#5#>
        Variant(),                                                 // <#6#>
        Variant(QStringLiteral("\u00e9t\u00e9 \u4e2d\U0001F600")), // <#7#>
        Variant(QStringLiteral("<#1#>@")),  // <#8#>: a value is not filled again
        Variant(QStringLiteral("modMain")), // <#9#>
    };
    return v;
}

QString fill(const QString &text)
{
    return basLib::FillPlaceholders(text, values());
}

// Gives 0 when nothing is raised, so a case can also assert that a template is accepted.
int errorOf(const QString &text, const std::array<Variant, 9> &vals = values())
{
    return tw::test::raisedErrorNumber([&] { (void)basLib::FillPlaceholders(text, vals); });
}

} // namespace

TEST(FillPlaceholders, ReplacesEveryPlaceholderByItsValue)
{
    struct Case
    {
        const char *tmpl;
        const char *filled;
    };
    // A marker runs from "<#" to the next "#>", and the first digit after "<#" picks the value. So
    // "<#12#>" gives value 1, and "<#1> x <#2#>" is a single marker that becomes "x". An opening
    // without a closing stays as text.
    const Case cases[] = {
        {"", ""},
        {"no placeholder here", "no placeholder here"},
        {"Dim <#1#> As <#2#>", "Dim x As Long"},
        {"<#1#> at the start", "x at the start"},
        {"at the end <#2#>", "at the end Long"},
        {"<#1#><#2#>", "xLong"},
        {"<#1#><#2#><#9#>", "xLongmodMain"},
        {"a<#3#>b", "ab"},
        {"<#3#>", ""},
        {"Sub <#9#>_Load()", "Sub modMain_Load()"},
        {"<#4#>|<#5#>|<#6#>|", "42|True||"},
        {"<#3 any text#>|<#12#>", "|x"},
        {"abc <#1 def", "abc <#1 def"},
        {"<#", "<#"},
        {"<#1#", "<#1#"},
        {"#>", "#>"},
        {"<#1#> and #> here", "x and #> here"},
        {"#><#1#>", "#>x"},
        {"<<#1#>>", "<x>"},
        {"<#1> x <#2#>", "x"},
        {"<#1#>a<#2#> <#x", "xaLong <#x"},
        {"<#8#>", "<#1#>@"},
        {"\u00e9<#7#>\u4e2d<#1#>\U0001F600",
         "\u00e9\u00e9t\u00e9 \u4e2d\U0001F600\u4e2dx\U0001F600"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fill(QString::fromUtf8(c.tmpl)), QString::fromUtf8(c.filled)) << c.tmpl;
}

TEST(FillPlaceholders, FindsPlaceholdersWhereverTheyStand)
{
    // Runs of ordinary text of every length around the markers, a stray "<" among them.
    for (qsizetype gap = 0; gap < 20; ++gap) {
        // With a gap of 2 the template is "aa<#1#>bb<aa<#2#>bb<#9 x#>aa". With a gap of 0 the
        // stray "<" touches the next marker, as in "<<#2#>", and must still survive.
        const QString a(gap, u'a');
        const QString b(gap, u'b');
        const QString tmpl = a + QStringLiteral("<#1#>") + b + QStringLiteral("<") + a +
                             QStringLiteral("<#2#>") + b + QStringLiteral("<#9 x#>") + a;
        const QString filled = a + QStringLiteral("x") + b + QStringLiteral("<") + a +
                               QStringLiteral("Long") + b + QStringLiteral("modMain") + a;
        EXPECT_EQ(fill(tmpl), filled) << gap;
    }
}

TEST(FillPlaceholders, BadPlaceholdersRaiseTheRuntimeErrors)
{
    struct Case
    {
        QString tmpl;
        int error;
    };
    // Error 13 comes from a marker that does not start with an ASCII digit, 9 from the number 0,
    // and 6 from a template of 32768 characters. The leftmost bad marker decides which error is
    // raised. The last template would shrink to 32764 characters once filled, so it is the length
    // before filling that counts.
    const Case cases[] = {
        {QStringLiteral("<#a#>"), 13},
        {QStringLiteral("<# 1#>"), 13},
        {QStringLiteral("<#>"), 13},
        {QStringLiteral("<##>"), 13},
        {QStringLiteral("<#<#1#>"), 13},
        {QStringLiteral("<#-1#>"), 13},
        {QStringLiteral("<#\u0661#>"), 13}, // a digit of another script
        {QStringLiteral("<#0#>"), 9},
        {QStringLiteral("<#1#> fine, then <#0#>"), 9},
        {QStringLiteral("<#a#> before <#0#>"), 13},
        {QString(32768, u'a'), 6},
        {QStringLiteral("<#1#>") + QString(32763, u'a'), 6},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.tmpl), c.error) << c.tmpl.left(40).toStdString();
}

TEST(FillPlaceholders, TheLongestTemplateIs32767Characters)
{
    // Five marker characters and 32762 letters make exactly 32767, one less than the shortest
    // template that raises error 6.
    const QString tmpl = QStringLiteral("<#2#>") + QString(32762, u'a');
    ASSERT_EQ(tmpl.size(), 32767);
    EXPECT_EQ(fill(tmpl), QStringLiteral("Long") + QString(32762, u'a'));
}

TEST(FillPlaceholders, AValueWithoutTextFormRaisesTypeMismatch)
{
    // A copy, because values() hands out one constant array that the other tests share.
    std::array<Variant, 9> vals = values();
    vals[0] = Variant(ObjectRef(std::make_shared<Object>()));
    vals[1] = Variant::missing();
    EXPECT_EQ(errorOf(QStringLiteral("<#1#>"), vals), 13);
    EXPECT_EQ(errorOf(QStringLiteral("<#2#>"), vals), 13);
    EXPECT_EQ(errorOf(QStringLiteral("<#3#>"), vals), 0); // unused values are not looked at
}
