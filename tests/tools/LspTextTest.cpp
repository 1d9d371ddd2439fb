// The language server's texts: a block as a snippet or filled in, and the values read back out of
// what the user made of it.
#include "tools/twsnip/lsp/SnippetText.h"
#include "tools/twsnip/lsp/TemplateMatch.h"

#include "support/CaseName.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace tw::snip::lsp {

namespace {

// Fills the slots from <#1#> on. A nullptr gives a Null value, which is not the same as the empty
// string u"". Slot 8, for <#9#>, is set last and holds the module name, so at most eight texts
// make sense.
BlockFilling::Values values(std::initializer_list<const char16_t *> texts, const QString &module = QStringLiteral("Module1"))
{
    BlockFilling::Values result;
    std::size_t i = 0;
    for (const char16_t *text : texts)
        result[i++] = text ? Variant(QString::fromUtf16(text)) : Variant::null();
    result[8] = Variant(module);
    return result;
}

// The text a snippet gives once every stop keeps its value: the escapes undone and the mirrors
// written out.
QString plainOf(const QString &snippet)
{
    // Understands just the two forms a snippet uses here, ${n:value} and ${n}, with one digit for
    // n, and expects them well formed. Index 0 of the stops stays unused, and <#9#> comes as text,
    // so 1 to 8 are enough.
    QString out;
    std::array<QString, 9> stops;
    for (qsizetype i = 0; i < snippet.size(); ++i) {
        // Takes the character behind the backslash as it is and steps over it, so an escaped $
        // cannot be read as the start of a stop.
        if (snippet[i] == u'\\') {
            out += snippet[++i];
        } else if (snippet.mid(i, 2) == u"${") {
            const int n = snippet[i + 2].digitValue();
            // A mirror has no value of its own and repeats the one noted at its stop, so the stop
            // must come first in the text. Adding 3 leaves i on the closing brace, which the loop
            // then passes.
            if (snippet[i + 3] == u'}') {
                out += stops[std::size_t(n)];
                i += 3;
                continue;
            }
            // In "${1:Save}" with i at 0, the digit is at 2, the value starts at 4 and the brace
            // is at 8. An escaped brace inside a value is skipped over and does not end it.
            qsizetype end = i + 4;
            QString value;
            while (snippet[end] != u'}') {
                if (snippet[end] == u'\\')
                    ++end;
                value += snippet[end++];
            }
            stops[std::size_t(n)] = value;
            out += value;
            i = end;
        } else {
            out += snippet[i];
        }
    }
    return out;
}

// One template with its values and the snippet expected for it, written with LF line ends. The
// name also becomes part of the test's name.
struct SnippetCase
{
    const char *name;
    QString code;
    BlockFilling::Values values;
    QString snippet;
};

class SnippetTexts : public testing::TestWithParam<SnippetCase>
{};

TEST_P(SnippetTexts, AreTheFilledTextWithItsStopsMarked)
{
    const SnippetCase &c = GetParam();
    // The braces hold the options: whether stops are marked, and the line end to write.
    const QString snippet = insertionText(c.code, c.values, {true, QStringLiteral("\n")});
    EXPECT_EQ(snippet, c.snippet);
    // The same text as the filling and as the plain completion, once the stops keep their values.
    QString filled = BlockFilling::processedText(c.code, c.values);
    // The pairs are replaced first; otherwise the CR of each CR LF would become a line end of its
    // own.
    filled.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    EXPECT_EQ(plainOf(snippet), filled);
    EXPECT_EQ(insertionText(c.code, c.values, {false, QStringLiteral("\n")}), filled);
}

// An @ or a tab fills up to the next multiple of four columns, counted with the values shown. In
// "@a@<#1#>@b" the a ends at column 5, three spaces lead to 8, xyz ends at 11 and one space leads
// to 12. At a multiple of four, as after "abab", a full four spaces follow.
INSTANTIATE_TEST_SUITE_P(
    Templates, SnippetTexts,
    testing::Values(
        SnippetCase{"Empty", QString(), values({}), QString()},
        SnippetCase{"Escapes", QStringLiteral(R"(s = "$<#1#>}\")"), values({u"a$b}c\\"}),
                    QStringLiteral(R"(s = "\$${1:a\$b\}c\\}\}\\")")},
        SnippetCase{"RepeatedParameterIsAMirror",
                    QStringLiteral("On Error GoTo <#1#>_Err\r\n<#1#>_Err:\r\n@Resume Next"),
                    values({u"Save"}),
                    QStringLiteral("On Error GoTo ${1:Save}_Err\n${1}_Err:\n    Resume Next")},
        SnippetCase{"NullAndEmptyValuesAreEmptyStops", QStringLiteral("<#1#>,<#2#>,<#3#>"),
                    values({nullptr, u"", u"x"}), QStringLiteral("${1:},${2:},${3:x}")},
        SnippetCase{"IndentsFollowTheColumnOfTheValuesShown",
                    QStringLiteral("@a@<#1#>@b\r\n@@c\tTab"), values({u"xyz"}),
                    QStringLiteral("    a   ${1:xyz} b\n        c   Tab")},
        SnippetCase{"AMirrorMovesTheColumnToo", QStringLiteral("<#1#><#1#>@x"), values({u"ab"}),
                    QStringLiteral("${1:ab}${1}    x")},
        SnippetCase{"AnAtInAValueIsAnIndentToo", QStringLiteral("<#1#>x"), values({u"@y"}),
                    QStringLiteral("${1:    y}x")},
        SnippetCase{"LoneCrAndLfAreLineEnds", QStringLiteral("a\rb\nc\r\n"), values({}),
                    QStringLiteral("a\nb\nc\n")},
        SnippetCase{"TheModuleNameIsText", QStringLiteral("Private Const M = \"<#9#>\" ' <#9#>$"),
                    values({}, QStringLiteral("Mod$1")),
                    QStringLiteral("Private Const M = \"Mod\\$1\" ' Mod\\$1\\$")},
        SnippetCase{"AnOpenerNeverClosedIsText", QStringLiteral("<#1#> <#2 and @"),
                    values({u"v", u"w"}), QStringLiteral("${1:v} <#2 and   ")},
        SnippetCase{"TheLongestTemplate", QString(32767, u'x'), values({}), QString(32767, u'x')}),
    [](const testing::TestParamInfo<SnippetCase> &param) { return test::caseName(param.param.name); });

TEST(SnippetText, GivesTheClientsLineEnds)
{
    EXPECT_EQ(insertionText(QStringLiteral("a\r\n@<#1#>\r\n"), values({u"v"}), {true, QStringLiteral("\r\n")}),
              QStringLiteral("a\r\n    ${1:v}\r\n"));
    // A lone LF in the template becomes CR LF as well, and the brace in the value stays unescaped,
    // because plain text has no stops.
    EXPECT_EQ(insertionText(QStringLiteral("a\r\n@<#1#>\n"), values({u"v}"}), {false, QStringLiteral("\r\n")}),
              QStringLiteral("a\r\n    v}\r\n"));
}

TEST(SnippetText, RaisesWhatTheFillingRaises)
{
    const struct
    {
        QString code;
        int error;
    } cases[] = {
        {QString(32768, u'x'), 6},
        {QStringLiteral("<#0#>"), 9},
        {QStringLiteral("<#a#>"), 13},
    };
    for (const auto &c : cases) {
        // A template is refused in the same way with and without snippets.
        for (const bool snippet : {true, false})
            EXPECT_EQ(test::raisedErrorNumber([&] { insertionText(c.code, values({}), {snippet, QStringLiteral("\n")}); }),
                      c.error)
                << c.code.left(10).toStdString();
    }
}

TEST(SnippetText, ATemplateWithANulComesAsEscapedText)
{
    const QString code = QStringLiteral("a$<#1#>") + QChar(u'\0') + QStringLiteral("b");
    // The value stands as bare text with no stop around it, yet the $ is still escaped, since the
    // client goes on reading the text as a snippet.
    EXPECT_EQ(insertionText(code, values({u"v"}), {true, QStringLiteral("\n")}),
              QStringLiteral("a\\$v") + QChar(u'\0') + QStringLiteral("b"));
}

// Takes placeholder numbers from 1 and stores each value one slot lower. Slots not named stay
// without a value, which differs from an empty text: "Call ()" gives slot 0 an empty string.
MatchedValues matched(std::initializer_list<std::pair<int, const char16_t *>> values)
{
    MatchedValues result;
    for (const auto &[n, text] : values)
        result[std::size_t(n - 1)] = QString::fromUtf16(text);
    return result;
}

// The template may match only the beginning of the text, and its CR LF also fits LF. "a b c"
// against "<#1#> <#2#>" could be split as a and "b c" or as "a b" and c, so no values are given.
// In the moved indent, abcdef ends at column 6 and two spaces lead to 8. The template <#a#>, which
// raises an error when filled, gives no values here.
TEST(TemplateMatch, ReadsTheValuesBackWhenTheTextMatchesInOneWay)
{
    const struct
    {
        const char *name;
        QString code;
        QString text;
        std::optional<MatchedValues> expected;
    } cases[] = {
        {"values typed", QStringLiteral("Dim <#1#> As <#2#>\r\n"),
         QStringLiteral("Dim count As Long\nx = 1\n"), matched({{1, u"count"}, {2, u"Long"}})},
        {"a mirror agrees", QStringLiteral("GoTo <#1#>_Err\r\n<#1#>_Err:\r\n"),
         QStringLiteral("GoTo Save_Err\nSave_Err:\n"), matched({{1, u"Save"}})},
        {"a mirror disagrees", QStringLiteral("GoTo <#1#>_Err\r\n<#1#>_Err:\r\n"),
         QStringLiteral("GoTo Save_Err\nLoad_Err:\n"), std::nullopt},
        {"the text is another", QStringLiteral("Dim <#1#> As <#2#>\r\n"),
         QStringLiteral("ReDim x(3)\n"), std::nullopt},
        {"two ways", QStringLiteral("<#1#> <#2#>\r\n"), QStringLiteral("a b c\n"), std::nullopt},
        {"a last placeholder runs to the line's end", QStringLiteral("x = <#1#>"),
         QStringLiteral("x = 42\r\nNext"), matched({{1, u"42"}})},
        {"the module name", QStringLiteral("M = \"<#9#>\"\r\n"), QStringLiteral("M = \"Main\"\n"),
         MatchedValues{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Main")}},
        {"indents as filled", QStringLiteral("If <#1#> Then\r\n@<#2#>\r\nEnd If\r\n"),
         QStringLiteral("If ok Then\n    Beep\nEnd If\n"), matched({{1, u"ok"}, {2, u"Beep"}})},
        {"an indent a longer value moved", QStringLiteral("<#1#>@' note\r\n"),
         QStringLiteral("abcdef  ' note\n"), matched({{1, u"abcdef"}})},
        {"an empty value", QStringLiteral("Call <#1#>()\r\n"), QStringLiteral("Call ()\n"),
         matched({{1, u""}})},
        {"a refused template", QStringLiteral("<#a#>"), QStringLiteral("x"), std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<MatchedValues> values = matchTemplate(c.code, c.text);
        // The cases share one test, so the name in the message is what tells which of them failed.
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

} // namespace

} // namespace tw::snip::lsp
