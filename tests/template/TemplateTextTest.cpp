#include "../insert/QtPrinters.h"

#include "insert/basLib.h"
#include "lib/ExpandTabs.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/Qpro32.h"
#include "template/TemplateText.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>

using namespace tw;

namespace {

using Values = std::array<Variant, 9>;

// The result of a road: the text, or the error number and description raised.
struct Raised
{
    int number;
    QString description;
    bool operator==(const Raised &) const = default;
};
using Outcome = std::variant<QString, Raised>;

QString visible(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == QChar(0))
            shown += QStringLiteral("\\0");
        else
            shown += c;
    }
    return shown;
}

void PrintTo(const Raised &raised, std::ostream *os)
{
    *os << "error " << raised.number << " \"" << raised.description.toStdString() << '"';
}

template <typename F> Outcome outcomeOf(F &&road)
{
    try {
        return road();
    } catch (const PlatformError &e) {
        return Raised{e.number(), e.description()};
    }
}

// The three routines one after the other, as the insertion ran them before.
Outcome threeSteps(const QString &tmpl, const Values &values, std::int16_t width)
{
    return outcomeOf([&]() -> Outcome {
        QString text = basLib::FillPlaceholders(tmpl, values);
        qpro32::ReplaceChar(text, u'@', u'\t');
        return ExpandTabs(text, width);
    });
}

Outcome onePass(const QString &tmpl, const Values &values, std::int16_t width)
{
    return outcomeOf([&]() -> Outcome { return TemplateText::expand(tmpl, values, width); });
}

Outcome error(int number)
{
    return Raised{number, PlatformError::standardDescription(number)};
}

const QChar kNul(0);

QString withNul(const QString &before, const QString &after)
{
    return before + kNul + after;
}

// Values 1 to 8 and the module name (value 9), with the kinds of value a row can hold.
Values values()
{
    return {
        Variant(QStringLiteral("x")),                              // <#1#>
        Variant(QStringLiteral("Long")),                           // <#2#>
        Variant::null(),                                           // <#3#>
        Variant(std::int16_t(42)),                                 // <#4#>
        Variant(true),                                             // <#5#>
        Variant(),                                                 // <#6#>
        Variant(QStringLiteral("\u00e9t\u00e9 \u4e2d\U0001F600")), // <#7#>
        Variant(QStringLiteral("p8")),                             // <#8#>
        Variant(QStringLiteral("modMain")),                        // <#9#>
    };
}

// The values with value `n` (1 to 9) replaced.
Values valuesWith(int n, const QString &value)
{
    Values v = values();
    v[std::size_t(n - 1)] = Variant(value);
    return v;
}

struct Case
{
    const char *name;
    QString tmpl;
    Values values;
    Outcome expected;
    std::int16_t width = TemplateText::kTabWidth;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

QString spaces(qsizetype n)
{
    return QString(n, u' ');
}

QString a(qsizetype n)
{
    return QString(n, u'a');
}

// clang-format off
const Case kCases[] = {
    // No markers: the template as it stands.
    {"empty", QString(), values(), QString()},
    {"no_markers", QStringLiteral("Dim x As Long\r\n"), values(), QStringLiteral("Dim x As Long\r\n")},
    {"lone_less_than", QStringLiteral("If a < b Then <"), values(), QStringLiteral("If a < b Then <")},
    {"lone_closer", QStringLiteral("#> a #"), values(), QStringLiteral("#> a #")},
    {"no_markers_keeps_NUL", withNul(QStringLiteral("ab"), QStringLiteral("c")), values(),
     withNul(QStringLiteral("ab"), QStringLiteral("c"))},
    // Placeholders.
    {"placeholders_1_to_8", QStringLiteral("<#1#>|<#2#>|<#3#>|<#4#>|<#5#>|<#6#>|<#7#>|<#8#>"),
     values(), QStringLiteral("x|Long||42|True||\u00e9t\u00e9 \u4e2d\U0001F600|p8")},
    {"placeholder_9", QStringLiteral("Sub <#9#>_Load()"), values(), QStringLiteral("Sub modMain_Load()")},
    {"touching", QStringLiteral("<#1#><#2#><#9#>"), values(), QStringLiteral("xLongmodMain")},
    {"null_value", QStringLiteral("a<#3#>b"), values(), QStringLiteral("ab")},
    {"text_after_selector", QStringLiteral("<#3 any text#>|<#12#>"), values(), QStringLiteral("|x")},
    {"closer_consumes_next", QStringLiteral("<#1> x <#2#>"), values(), QStringLiteral("x")},
    {"lone_closer_after", QStringLiteral("<#1#> and #> here"), values(), QStringLiteral("x and #> here")},
    {"unclosed", QStringLiteral("abc <#1 def"), values(), QStringLiteral("abc <#1 def")},
    {"unclosed_at_end", QStringLiteral("<#1#>a<#"), values(), QStringLiteral("xa<#")},
    {"unclosed_with_marks", QStringLiteral("@abc <#1 @def"), values(),
     QStringLiteral("    abc <#1     def")},
    {"zero", QStringLiteral("<#0#>"), values(), error(Err::SubscriptOutOfRange)},
    {"letter", QStringLiteral("<#x#>"), values(), error(Err::TypeMismatch)},
    {"self_closing", QStringLiteral("<#>"), values(), error(Err::TypeMismatch)},
    {"zero_after_good", QStringLiteral("<#1#> fine, then <#0#>"), values(), error(Err::SubscriptOutOfRange)},
    {"first_error_wins", QStringLiteral("<#a#> before <#0#>"), values(), error(Err::TypeMismatch)},
    {"error_after_tab", QStringLiteral("@x <#0#>"), values(), error(Err::SubscriptOutOfRange)},
    // "@" and tabs: stops every four characters of the line.
    {"mark_first", QStringLiteral("@x"), values(), QStringLiteral("    x")},
    {"mark_after_three", QStringLiteral("abc@x"), values(), QStringLiteral("abc x")},
    {"mark_after_four", QStringLiteral("abcd@x"), values(), QStringLiteral("abcd    x")},
    {"mark_mid_line", QStringLiteral("ab@c@d"), values(), QStringLiteral("ab  c   d")},
    {"two_marks", QStringLiteral("@@x"), values(), QStringLiteral("        x")},
    {"mark_and_tab", QStringLiteral("@\tx"), values(), QStringLiteral("        x")},
    {"tab_after_CR_LF", QStringLiteral("abc\r\n\tx"), values(), QStringLiteral("abc\r\n    x")},
    {"tab_after_LF", QStringLiteral("abc\n\tx"), values(), QStringLiteral("abc\n    x")},
    {"tab_after_CR", QStringLiteral("abc\r\tx"), values(), QStringLiteral("abc\r    x")},
    {"mark_after_CR_LF", QStringLiteral("End If\r\n@@x = 1"), values(),
     QStringLiteral("End If\r\n        x = 1")},
    {"each_line_its_own", QStringLiteral("a@b\r\nabc@c\nab\td"), values(),
     QStringLiteral("a   b\r\nabc c\nab  d")},
    {"value_counts_in_column", QStringLiteral("<#2#>@x|<#1#>@y"), values(),
     QStringLiteral("Long    x|x y")},
    {"non_ASCII", QStringLiteral("\u00e9@\u4e2d@|"), values(), QStringLiteral("\u00e9   \u4e2d   |")},
    {"surrogate_pair_two_units", QStringLiteral("\U0001F600@<#7#>@|"), values(),
     QStringLiteral("\U0001F600  \u00e9t\u00e9 \u4e2d\U0001F600 |")},
    {"lone_surrogate", QString(QChar(0xD83D)) + QStringLiteral("@x"), values(),
     QString(QChar(0xD83D)) + QStringLiteral("   x")},
    // Values go in as given, then take part in the "@" and tab conversion like the template.
    {"value_with_mark", QStringLiteral("<#1#>"), valuesWith(1, QStringLiteral("@a@")), QStringLiteral("    a   ")},
    {"value_with_tab", QStringLiteral("ab<#1#>"), valuesWith(1, QStringLiteral("\tc")), QStringLiteral("ab  c")},
    {"value_with_placeholder", QStringLiteral("<#1#>"), valuesWith(1, QStringLiteral("<#2#> <#0#>")),
     QStringLiteral("<#2#> <#0#>")},
    {"value_with_line_break", QStringLiteral("abc<#1#>@x"), valuesWith(1, QStringLiteral("d\r\n")),
     QStringLiteral("abcd\r\n    x")},
    {"value_with_NUL_no_tab", QStringLiteral("<#1#>b"), valuesWith(1, withNul(QStringLiteral("a"), QString())),
     withNul(QStringLiteral("a"), QStringLiteral("b"))},
    {"value_with_NUL_then_mark", QStringLiteral("<#1#>b@"), valuesWith(1, withNul(QStringLiteral("a"), QString())),
     QStringLiteral("a")},
    {"module_name_with_mark", QStringLiteral("<#9#>"), valuesWith(9, QStringLiteral("mod@x")),
     QStringLiteral("mod x")},
    // NUL: a text with a tab ends at its first NUL, one without keeps it.
    {"NUL_after_mark", withNul(QStringLiteral("@a"), QStringLiteral("b")), values(), QStringLiteral("    a")},
    {"NUL_before_mark", withNul(QStringLiteral("ab"), QStringLiteral("c@d")), values(), QStringLiteral("ab")},
    {"NUL_first", withNul(QString(), QStringLiteral("\t")), values(), QString()},
    {"NUL_then_placeholder", withNul(QStringLiteral("a<#1#>"), QStringLiteral("<#2#>")), values(),
     withNul(QStringLiteral("ax"), QStringLiteral("Long"))},
    {"NUL_and_mark_then_bad_placeholder", withNul(QStringLiteral("@"), QStringLiteral("<#x#>")), values(),
     error(Err::TypeMismatch)},
    // The length limit, before anything else.
    {"longest_plain", a(32767), values(), a(32767)},
    {"too_long_plain", a(32768), values(), error(Err::Overflow)},
    {"longest_with_placeholder", QStringLiteral("<#2#>") + a(32762), values(),
     QStringLiteral("Long") + a(32762)},
    {"too_long_with_placeholder", QStringLiteral("<#1#>") + a(32763), values(), error(Err::Overflow)},
    {"longest_with_mark", QStringLiteral("@") + a(32766), values(), spaces(4) + a(32766)},
    {"too_long_with_bad_placeholder", QStringLiteral("<#0#>") + a(32763), values(), error(Err::Overflow)},
    {"longest_all_marks", QString(32767, u'@'), values(), spaces(4 * 32767)},
    // Other tab widths, and the expansion's errors after the filling's.
    {"width_8", QStringLiteral("ab@c"), values(), QStringLiteral("ab      c"), 8},
    {"width_3", QStringLiteral("ab@c\r\n@d"), values(), QStringLiteral("ab c\r\n   d"), 3},
    {"width_1", QStringLiteral("@a@"), values(), QStringLiteral(" a "), 1},
    {"width_0", QStringLiteral("a@b"), values(), error(Err::DivisionByZero), 0},
    {"width_0_without_tab", QStringLiteral("a<#1#>b"), values(), QStringLiteral("axb"), 0},
    {"width_0_after_fill_error", QStringLiteral("@<#0#>"), values(), error(Err::SubscriptOutOfRange), 0},
    {"width_negative", QStringLiteral("a\tb"), values(), error(Err::InvalidCall), -4},
    {"width_negative_NUL_first", withNul(QStringLiteral("a"), QStringLiteral("@")), values(),
     error(Err::InvalidCall), -1},
};
// clang-format on

class TemplateTextCase : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(TemplateTextCase, OnePassGivesWhatTheThreeStepsGive)
{
    const Case &c = GetParam();
    EXPECT_EQ(threeSteps(c.tmpl, c.values, c.width), c.expected);
    EXPECT_EQ(onePass(c.tmpl, c.values, c.width), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TemplateTextCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &row) {
                             return std::string(row.param.name);
                         });

TEST(TemplateText, ErrorsCarryTheRuntimeTexts)
{
    EXPECT_EQ(onePass(QStringLiteral("<#0#>"), values(), 4),
              Outcome(Raised{9, QStringLiteral("Subscript out of range")}));
    EXPECT_EQ(onePass(QStringLiteral("<#x#>"), values(), 4),
              Outcome(Raised{13, QStringLiteral("Type mismatch")}));
    EXPECT_EQ(onePass(a(32768), values(), 4), Outcome(Raised{6, QStringLiteral("Overflow")}));
    EXPECT_EQ(onePass(QStringLiteral("@"), values(), 0),
              Outcome(Raised{11, QStringLiteral("Division by zero")}));
    EXPECT_EQ(onePass(QStringLiteral("@"), values(), -1),
              Outcome(Raised{5, QStringLiteral("Invalid procedure call or argument")}));
}

TEST(TemplateText, AValueIsConvertedOnlyWhenSelected)
{
    Values v = values();
    v[0] = Variant(ObjectRef(std::make_shared<Object>()));
    EXPECT_EQ(onePass(QStringLiteral("<#2#>@"), v, 4), Outcome(QStringLiteral("Long    ")));
    EXPECT_EQ(onePass(QStringLiteral("@<#1#>"), v, 4), threeSteps(QStringLiteral("@<#1#>"), v, 4));
    EXPECT_EQ(onePass(QStringLiteral("@<#1#>"), v, 4), error(Err::TypeMismatch));
    // After the text was cut at a NUL, a later placeholder is still filled for its errors.
    const QString cut = withNul(QStringLiteral("@"), QStringLiteral("<#1#>"));
    EXPECT_EQ(onePass(cut, v, 4), error(Err::TypeMismatch));
}

// Random templates and values over the characters that matter, at several widths: every run of
// text between markers of every length, every order of tab, NUL and line break.
TEST(TemplateText, AgreesWithTheThreeStepsOnRandomTexts)
{
    const QString alphabet = QStringLiteral("aaaabc<<##>>0129@@\t\r\n \u00e9\U0001F600") + kNul;
    const QString valueAlphabet = QStringLiteral("xy@\t\r\n<#1#>") + kNul;
    std::mt19937 random(20261213);
    const auto pick = [&](const QString &from) {
        return from.at(qsizetype(random() % std::uint32_t(from.size())));
    };
    for (int i = 0; i < 3000; ++i) {
        QString tmpl;
        const int size = int(random() % 120);
        for (int j = 0; j < size; ++j)
            tmpl += pick(alphabet);
        if (i % 3 == 0) // placeholders are rarer by chance than in templates
            tmpl.insert(qsizetype(random() % std::uint32_t(size + 1)), QStringLiteral("<#1#>"));
        Values v = values();
        for (Variant &value : v) {
            if (random() % 2 == 0)
                continue;
            QString text;
            const int length = int(random() % 12);
            for (int j = 0; j < length; ++j)
                text += pick(valueAlphabet);
            value = Variant(text);
        }
        for (const std::int16_t width : {4, 1, 3, 8, 0, -2}) {
            ASSERT_EQ(onePass(tmpl, v, width), threeSteps(tmpl, v, width))
                << "width " << width << ", template \"" << visible(tmpl).toStdString() << '"';
        }
    }
}
