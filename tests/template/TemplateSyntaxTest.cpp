#include "../insert/QtPrinters.h"

#include "template/TemplateSyntax.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tw;

namespace tw {

void PrintTo(const TemplateToken &token, std::ostream *os)
{
    static const char *const kKinds[] = {"Text",     "Placeholder", "Indent", "LineEnd",
                                         "Unclosed", "Error",       "End"};
    *os << kKinds[int(token.kind)] << " [" << token.from << ", " << token.to << ")";
    if (token.kind == TemplateToken::Kind::Placeholder)
        *os << " close " << token.close << " selector U+" << std::hex << int(token.selector)
            << std::dec << " number " << token.number;
    if (token.error != 0)
        *os << " error " << token.error;
}

} // namespace tw

namespace {

using Kind = TemplateToken::Kind;
using Tokens = std::vector<TemplateToken>;

TemplateToken text(qsizetype from, qsizetype to)
{
    return {Kind::Text, from, to};
}

TemplateToken placeholder(qsizetype from, qsizetype close, char16_t selector, int number,
                          int error = 0)
{
    return {Kind::Placeholder, from, close + 2, close, selector, number, error};
}

TemplateToken indent(qsizetype at)
{
    return {Kind::Indent, at, at + 1};
}

TemplateToken lineEnd(qsizetype from, qsizetype to)
{
    return {Kind::LineEnd, from, to};
}

TemplateToken unclosed(qsizetype at)
{
    return {Kind::Unclosed, at, at + 2};
}

Tokens read(const QString &tmpl, TemplateReader::Marks marks)
{
    TemplateReader reader(tmpl, marks);
    Tokens tokens;
    for (TemplateToken token = reader.next(); token.kind != Kind::End; token = reader.next())
        tokens.push_back(token);
    EXPECT_EQ(reader.next(), (TemplateToken{Kind::End, tmpl.size(), tmpl.size()}));
    return tokens;
}

struct Case
{
    const char *name;
    QString tmpl;
    Tokens all;                   // read with Marks::All
    Tokens placeholdersOnly = {}; // read with Marks::PlaceholdersOnly, when it differs
};

const QString k20 = QString(20, u'a');

// clang-format off
const Case kCases[] = {
    {"empty", QString(), {}},
    {"plain", QStringLiteral("Dim x"), {text(0, 5)}},
    {"placeholder", QStringLiteral("a<#1#>b"), {text(0, 1), placeholder(1, 4, u'1', 1), text(6, 7)}},
    {"module_name", QStringLiteral("<#9#>"), {placeholder(0, 3, u'9', 9)}},
    {"closes_itself", QStringLiteral("<#>x"), {placeholder(0, 1, u'>', 0, 13), text(3, 4)}},
    {"selector_zero", QStringLiteral("<#0#>"), {placeholder(0, 3, u'0', 0, 9)}},
    {"selector_letter", QStringLiteral("<#x#>"), {placeholder(0, 3, u'x', 0, 13)}},
    {"selector_hash", QStringLiteral("<##>"), {placeholder(0, 2, u'#', 0, 13)}},
    {"selector_line_break", QStringLiteral("<#\r#>"), {placeholder(0, 3, u'\r', 0, 13)}},
    {"rest_ignored", QStringLiteral("<#12 name\r\n#>z"), {placeholder(0, 11, u'1', 1), text(13, 14)}},
    {"opener_swallowed", QStringLiteral("<#1<#2#>"), {placeholder(0, 6, u'1', 1)}},
    {"less_than_not_opener", QStringLiteral("a<b<<#1#>"), {text(0, 4), placeholder(4, 7, u'1', 1)}},
    {"closer_alone", QStringLiteral("#><#2#>"), {text(0, 2), placeholder(2, 5, u'2', 2)}},
    {"unclosed", QStringLiteral("a<#1 b"), {text(0, 1), unclosed(1), text(3, 6)}},
    {"unclosed_at_end", QStringLiteral("x<#"), {text(0, 1), unclosed(1)}},
    {"later_opener_is_text", QStringLiteral("<#1 <#2"), {unclosed(0), text(2, 7)}},
    {"unclosed_then_marks", QStringLiteral("<#\r\n@<"),
        {unclosed(0), lineEnd(2, 4), indent(4), text(5, 6)},
        {unclosed(0), text(2, 6)}},
    {"marks", QStringLiteral("@\tx\r\n\ry\n"),
        {indent(0), text(1, 3), lineEnd(3, 5), lineEnd(5, 6), text(6, 7), lineEnd(7, 8)},
        {text(0, 8)}},
    {"marks_around_placeholder", QStringLiteral("@<#3#>@\r\n"),
        {indent(0), placeholder(1, 4, u'3', 3), indent(6), lineEnd(7, 9)},
        {text(0, 1), placeholder(1, 4, u'3', 3), text(6, 9)}},
    {"long_text_then_mark", k20 + QStringLiteral("<a@") + k20 + QStringLiteral("<#8#>"),
        {text(0, 22), indent(22), text(23, 43), placeholder(43, 46, u'8', 8)},
        {text(0, 43), placeholder(43, 46, u'8', 8)}},
    {"non_ascii", QStringLiteral("\u00e9<#\u0661#>"), {text(0, 1), placeholder(1, 4, u'\u0661', 0, 13)}},
};
// clang-format on

TEST(TemplateSyntaxTest, ReadsTemplatesTokenByToken)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.tmpl, TemplateReader::Marks::All), c.all);
        const Tokens &placeholdersOnly = c.placeholdersOnly.empty() ? c.all : c.placeholdersOnly;
        EXPECT_EQ(read(c.tmpl, TemplateReader::Marks::PlaceholdersOnly), placeholdersOnly);
    }
}

// The runtime checks the length before anything else: the error comes first, then the reading.
TEST(TemplateSyntaxTest, TellsATooLongTemplateFirst)
{
    const QString longest = QString(32767, u'a');
    EXPECT_EQ(read(longest, TemplateReader::Marks::All), Tokens{text(0, 32767)});
    const QString tooLong = longest + QStringLiteral("<#1#>");
    EXPECT_EQ(read(tooLong, TemplateReader::Marks::All),
              (Tokens{{Kind::Error, 32767, 32767, -1, 0, 0, 6},
                      text(0, 32767),
                      placeholder(32767, 32770, u'1', 1)}));
    // A reader resumed inside the template has told it already.
    TemplateReader resumed(tooLong, TemplateReader::Marks::All, 32767);
    EXPECT_EQ(resumed.next(), placeholder(32767, 32770, u'1', 1));
}

TEST(TemplateSyntaxTest, FindsOpeners)
{
    EXPECT_EQ(syntax::indexOfOpener(u"a<b<#", 0), 3);
    EXPECT_EQ(syntax::indexOfOpener(u"<#<#", 1), 2);
    EXPECT_EQ(syntax::indexOfOpener(u"#<<", 0), -1);
    EXPECT_EQ(syntax::indexOfOpener(QString(40, u'<') + u'#', 0), 39);
}

} // namespace
