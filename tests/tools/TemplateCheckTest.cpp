// twsnip's template checker: each finding as the user reads it, and its agreement with the
// insertion's own filling on whether a block inserts at all.
#include "tools/twsnip/TemplateCheck.h"
#include "template/TemplateText.h"
#include "platform/runtime/PlatformError.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tw::snip {

// Stands outside the unnamed namespace, in the one googletest searches for Finding. A finding
// reads like "1:5 error bad-selector: ..."; the error number is left out, so a failure message
// does not show it.
void PrintTo(const Finding &finding, std::ostream *out)
{
    *out << finding.line << ':' << finding.column << ' '
         << (finding.severity == Severity::Error ? "error " : "warning ")
         << finding.kind.toStdString() << ": " << finding.message.toStdString();
}

namespace {

using Findings = std::vector<Finding>;

// The description is filled in so that a case about the template does not also get the
// no-description warning. env is left at its default, which the cases that expect no finding need
// to be 1.
CodeBlock blockWith(CodeBlock::Text code)
{
    CodeBlock block;
    block.id = 7;
    block.description = QStringLiteral("A block");
    block.code = std::move(code);
    return block;
}

// An error finding: the insertion stops with the prompt of `number`.
Finding error(const char *kind, int number, const QString &message, qsizetype line = 0,
              qsizetype column = 0)
{
    // Lines and columns count from 1, and 0, 0 marks a finding about the block as a whole, such as
    // too-long or unused-parameter. The cases pair each fault with its number: 13 for a selector
    // that is not a digit 1-9, 9 for the selector 0, and 6 for a template over 32767 characters.
    return {QString::fromLatin1(kind), Severity::Error, message, line, column, number};
}

Finding warning(const char *kind, const QString &message, qsizetype line = 0, qsizetype column = 0)
{
    // The error number is omitted and takes its default, since a warning does not stop the
    // insertion.
    return {QString::fromLatin1(kind), Severity::Warning, message, line, column};
}

// One row of the table: a block and the complete list of findings it should give, in order.
struct CheckCase
{
    const char *name;
    CodeBlock block;
    Findings expected;
};

// Prints the name alone; otherwise a failure could dump the block, and one template here is 32768
// characters long.
void PrintTo(const CheckCase &c, std::ostream *out)
{
    *out << c.name;
}

// n counts from 1 as in the placeholders, so <#3#> belongs to n = 3 and element 2. It must be at
// least 1 and within the parameter slots, since the index is not checked. The block is taken by
// value and returned, so calls can be nested and a shared block such as `sub` stays as it was.
// Without `last` the remembered value is Null.
CodeBlock named(CodeBlock block, int n, CodeBlock::Text name, CodeBlock::Text last = {})
{
    block.parNames[std::size_t(n - 1)] = std::move(name);
    block.lastValues[std::size_t(n - 1)] = std::move(last);
    return block;
}

// Passing std::nullopt gives a Null description, which the checker words differently from an empty
// or a blank one.
CodeBlock described(CodeBlock block, CodeBlock::Text description)
{
    block.description = std::move(description);
    return block;
}

// Takes an optional because a Null env is a case of its own, reported as "Null" and not as 0.
CodeBlock listedAs(CodeBlock block, std::optional<std::int16_t> env)
{
    block.env = env;
    return block;
}

// Begins with a space because it follows the quoted opener directly. That quote runs only to the
// end of its line: "abc <#1 def" followed by another line is reported as "<#1 def".
const QString kUnclosed = QStringLiteral(" is never closed by \"#>\": the insertion copies it and "
                                         "the rest of the template into the code as text");
// Names par2, so it fits only cases about parameter 2; the case with parameter 3 spells its
// message out. It stops in mid-sentence, and each case adds what is inserted: the remembered
// value, or nothing because that value is Null or empty.
const QString kNoName =
    QStringLiteral(", which has no name (par2 is Null): the parameters dialog does not ask for "
                   "it and the insertion ");

std::vector<CheckCase> checkCases()
{
    // A block without findings: its one named parameter is used, and it has a description. Cases
    // that add a parameter or change the description or env start from it, so the one finding they
    // expect comes from that change alone.
    const CodeBlock sub = named(blockWith(QStringLiteral("Sub <#1#>()\r\n@Exit Sub\r\nEnd Sub")), 1,
                                QStringLiteral("Sub name"), QStringLiteral("Save"));
    return {
        {"CleanBlock", sub, {}},
        {"ModuleNameNeedsNoParameter", blockWith(QStringLiteral("' <#9#>\r\n@x = 1")), {}},
        {"CommentInPlaceholderOnOneLine",
         named(blockWith(QStringLiteral("Dim <#1 the variable#> As Long")), 1,
               QStringLiteral("Name")),
         {}},
        {"LoneCloserAndLessThan", blockWith(QStringLiteral("If a < b Then x = \"#>\"")), {}},
        {"LetterSelector",
         blockWith(QStringLiteral("Dim <#x#> As Long")),
         {error("bad-selector", 13,
                QStringLiteral("placeholder \"<#x#>\": its selector \"x\" is not a digit 1-9"), 1,
                5)}},
        {"SpaceSelectorOnSecondLine",
         blockWith(QStringLiteral("a\r\n  <# 1#>")),
         {error("bad-selector", 13,
                QStringLiteral("placeholder \"<# 1#>\": its selector \" \" is not a digit 1-9"), 2,
                3)}},
        {"ZeroSelector",
         blockWith(QStringLiteral("x<#0#>")),
         {error("bad-selector", 9,
                QStringLiteral("placeholder \"<#0#>\": the selector 0 selects no value (1-8 a "
                               "parameter, 9 the module name)"),
                1, 2)}},
        {"OpenerClosesItself",
         blockWith(QStringLiteral("a <#> b")),
         {error("bad-selector", 13,
                QStringLiteral("placeholder \"<#>\": it closes itself, so its selector is \">\", "
                               "not a digit 1-9"),
                1, 3)}},
        {"DoubleHashSelectsHash",
         blockWith(QStringLiteral("<##>")),
         {error("bad-selector", 13,
                QStringLiteral("placeholder \"<##>\": its selector \"#\" is not a digit 1-9"), 1,
                1)}},
        {"NonLatinDigitSelector",
         blockWith(QStringLiteral("<#\u0661#>")),
         {error("bad-selector", 13,
                QStringLiteral("placeholder \"<#\u0661#>\": its selector \"\u0661\" is not a digit "
                               "1-9"),
                1, 1)}},
        {"Unclosed",
         blockWith(QStringLiteral("x = 1\r\nabc <#1 def\r\nmore")),
         {warning("unclosed-placeholder", QStringLiteral("\"<#1 def\"") + kUnclosed, 2, 5)}},
        {"UnclosedAtTheEnd",
         blockWith(QStringLiteral("x <#")),
         {warning("unclosed-placeholder", QStringLiteral("\"<#\"") + kUnclosed, 1, 3)}},
        {"TooLong",
         blockWith(QString(32768, u'a')),
         {error("too-long", 6,
                QStringLiteral("the template has 32768 characters, more than the 32767 the "
                               "insertion takes"))}},
        {"LongestThatInserts", blockWith(QString(32767, u'a')), {}},
        {"SwallowedLineBreak",
         named(named(blockWith(QStringLiteral("<#1> x\r\nDim y <#2#>")), 1, QStringLiteral("A")), 2,
               QStringLiteral("B")),
         {warning("swallowed-text",
                  QStringLiteral("placeholder \"<#1> x\\r\\nDim y <#2#>\" ignores everything up "
                                 "to the \"#>\" at line 2, column 10, a line break included: "
                                 "that text is not inserted"),
                  1, 1),
          warning("unused-parameter",
                  QStringLiteral("parameter 2 \"B\" is asked for, but no placeholder <#2#> uses "
                                 "it: the value typed for it is not inserted"))}},
        {"SwallowedPlaceholder",
         named(blockWith(QStringLiteral("<#1> and <#1#>")), 1, QStringLiteral("A")),
         {warning("swallowed-text",
                  QStringLiteral("placeholder \"<#1> and <#1#>\" ignores everything up to the "
                                 "\"#>\" at line 1, column 13, another \"<#\" included: that text "
                                 "is not inserted"),
                  1, 1)}},
        {"LongPlaceholderIsCut",
         named(blockWith(QStringLiteral("<#1\n") + QString(50, u'x') + QStringLiteral("#>")), 1,
               QStringLiteral("A")),
         {warning("swallowed-text",
                  QStringLiteral("placeholder \"<#1\\n") + QString(36, u'x') +
                      QStringLiteral("...\" ignores everything up to the \"#>\" at line 2, column "
                                     "51, a line break included: that text is not inserted"),
                  1, 1)}},
        {"UnnamedWithRememberedValue",
         named(blockWith(QStringLiteral("x = <#2#> + <#2#>")), 2, std::nullopt,
               QStringLiteral("old")),
         {warning("unnamed-parameter",
                  QStringLiteral("placeholder \"<#2#>\" uses parameter 2") + kNoName +
                      QStringLiteral("inserts its remembered value \"old\""),
                  1, 5)}},
        {"UnnamedWithNullValue",
         blockWith(QStringLiteral("x = <#2#>")),
         {warning("unnamed-parameter",
                  QStringLiteral("placeholder \"<#2#>\" uses parameter 2") + kNoName +
                      QStringLiteral("inserts nothing (its remembered value is Null)"),
                  1, 5)}},
        {"UnnamedWithEmptyValue",
         named(blockWith(QStringLiteral("x = <#2#>")), 2, std::nullopt, QString()),
         {warning("unnamed-parameter",
                  QStringLiteral("placeholder \"<#2#>\" uses parameter 2") + kNoName +
                      QStringLiteral("inserts nothing (its remembered value is empty)"),
                  1, 5)}},
        {"PercentSignsStayAsTyped",
         named(blockWith(QStringLiteral("<#2 %1 %2\r\n#>")), 2, std::nullopt, QStringLiteral("%3")),
         {warning("unnamed-parameter",
                  QStringLiteral("placeholder \"<#2 %1 %2\\r\\n#>\" uses parameter 2") + kNoName +
                      QStringLiteral("inserts its remembered value \"%3\""),
                  1, 1),
          warning("swallowed-text",
                  QStringLiteral("placeholder \"<#2 %1 %2\\r\\n#>\" ignores everything up to "
                                 "the \"#>\" at line 2, column 1, a line break included: that "
                                 "text is not inserted"),
                  1, 1)}},
        {"Unused",
         named(sub, 3, QStringLiteral("Count")),
         {warning("unused-parameter",
                  QStringLiteral("parameter 3 \"Count\" is asked for, but no placeholder <#3#> "
                                 "uses it: the value typed for it is not inserted"))}},
        {"Unlabelled",
         named(blockWith(QStringLiteral("<#1#>")), 1, QString()),
         {warning("unlabelled-parameter",
                  QStringLiteral("parameter 1 is named \"\": the parameters dialog asks for it "
                                 "with a box that has no label"))}},
        {"NullDescription",
         described(sub, std::nullopt),
         {warning("no-description", QStringLiteral("the description is Null: the Insert Code "
                                                   "list shows the block as an empty line"))}},
        {"EmptyDescription",
         described(sub, QString()),
         {warning("no-description", QStringLiteral("the description is empty: the Insert Code "
                                                   "list shows the block as an empty line"))}},
        {"BlankDescription",
         described(sub, QStringLiteral("  ")),
         {warning("no-description",
                  QStringLiteral("the description is blank \"  \": the Insert Code list shows "
                                 "the block as an empty line"))}},
        {"HiddenByZero",
         listedAs(sub, std::int16_t(0)),
         {warning("hidden", QStringLiteral("env is 0, not 1: the Insert Code list does not show "
                                           "the block"))}},
        {"HiddenByNull",
         listedAs(sub, std::nullopt),
         {warning("hidden", QStringLiteral("env is Null, not 1: the Insert Code list does not "
                                           "show the block"))}},
        {"NullTemplate",
         named(blockWith(std::nullopt), 1, QStringLiteral("A")),
         {warning("empty-template", QStringLiteral("the template is Null: the insertion inserts "
                                                   "nothing and says nothing"))}},
        {"EmptyTemplate",
         blockWith(QString()),
         {warning("empty-template", QStringLiteral("the template is empty: the insertion "
                                                   "inserts nothing and says nothing"))}},
        {"NulInTextWithTabs",
         blockWith(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b\r\n@c") + QChar(u'\0')),
         {warning("nul-character",
                  QStringLiteral("a NUL character: the text has tabs (\"@\"), so the insertion "
                                 "ends it here and the rest of the template is lost"),
                  1, 2)}},
        {"NulInTextWithoutTabs",
         blockWith(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")),
         {warning("nul-character",
                  QStringLiteral("a NUL character: it goes into the code unseen, and cuts the "
                                 "text there when a value brings a tab (\"@\")"),
                  1, 2)}},
        {"NulInIgnoredPartIsDropped",
         blockWith(QStringLiteral("<#9") + QChar(u'\0') + QStringLiteral("#>@x")),
         {}},
        {"AtSignAfterWords",
         blockWith(QStringLiteral("@Dim cTotal@\r\n@@x = 5@ ' <#9#>@")),
         {warning("at-sign-in-word",
                  QStringLiteral("the \"@\" after \"cTotal\" becomes indentation, not an \"@\": a "
                                 "Currency type suffix or an address in it is lost"),
                  1, 12),
          warning("at-sign-in-word",
                  QStringLiteral("the \"@\" after \"5\" becomes indentation, not an \"@\": a "
                                 "Currency type suffix or an address in it is lost"),
                  2, 8)}},
        {"TemplateOrderThenBlock",
         listedAs(described(named(blockWith(QStringLiteral("<#x#> <#3#>\r\n<#0#> <#1")), 1,
                                  QStringLiteral("Name")),
                            std::nullopt),
                  std::int16_t(2)),
         {error("bad-selector", 13,
                QStringLiteral("placeholder \"<#x#>\": its selector \"x\" is not a digit 1-9"), 1,
                1),
          warning("unnamed-parameter",
                  QStringLiteral("placeholder \"<#3#>\" uses parameter 3, which has no name (par3 "
                                 "is Null): the parameters dialog does not ask for it and the "
                                 "insertion inserts nothing (its remembered value is Null)"),
                  1, 7),
          error("bad-selector", 9,
                QStringLiteral("placeholder \"<#0#>\": the selector 0 selects no value (1-8 a "
                               "parameter, 9 the module name)"),
                2, 1),
          warning("unclosed-placeholder", QStringLiteral("\"<#1\"") + kUnclosed, 2, 7),
          warning("unused-parameter",
                  QStringLiteral("parameter 1 \"Name\" is asked for, but no placeholder <#1#> "
                                 "uses it: the value typed for it is not inserted")),
          warning("no-description", QStringLiteral("the description is Null: the Insert Code "
                                                   "list shows the block as an empty line")),
          warning("hidden", QStringLiteral("env is 2, not 1: the Insert Code list does not show "
                                           "the block"))}},
    };
}

// The fixture holds no state; it only carries the case as the test parameter.
class CheckBlock : public testing::TestWithParam<CheckCase>
{
};

TEST_P(CheckBlock, FindsWhatTheInsertionWouldMeet)
{
    // Compares whole lists, so an extra finding, a missing one or a changed order fails the case.
    EXPECT_EQ(checkBlock(GetParam().block), GetParam().expected);
}

// checkCases() supplies the parameters, so a new row in the table becomes a test without further
// registration.
INSTANTIATE_TEST_SUITE_P(Cases, CheckBlock, testing::ValuesIn(checkCases()),
                         [](const testing::TestParamInfo<CheckCase> &param) {
                             // googletest uses this as part of the test's name, so a case name
                             // must be unique in the table and made of letters and digits, without
                             // spaces.
                             return std::string(param.param.name);
                         });

// The values the insertion hands to the filling for `block`: the remembered ones and the
// module name.
std::array<Variant, 9> valuesOf(const CodeBlock &block)
{
    // Selector n reads element n - 1: the remembered values fill the array from element 0, and
    // <#9#> finds the module name in element 8.
    std::array<Variant, 9> values;
    // Keeps Null apart from an empty text, which becomes a Variant holding an empty string.
    const auto variant = [](const CodeBlock::Text &text) {
        return text ? Variant(*text) : Variant::null();
    };
    for (std::size_t i = 0; i < block.lastValues.size(); ++i)
        values[i] = variant(block.lastValues[i]);
    values[8] = variant(block.moduleName);
    return values;
}

// Warnings do not count, because a block that has only warnings still inserts.
bool hasError(const Findings &findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &f) { return f.severity == Severity::Error; });
}

// An Error is exactly a block whose template the insertion fails to expand.
TEST(CheckBlockAgreement, ErrorsAreExactlyWhatTheExpansionRaises)
{
    // Gathers the table's blocks and extra templates without expected findings: for those, only
    // the agreement of checker and expansion is tested.
    std::vector<CodeBlock> blocks;
    // A case added to the table is checked against the real expansion here as well.
    for (const CheckCase &c : checkCases())
        blocks.push_back(c.block);
    // Edges of the scan: placeholders that touch, closers without an opener, openers at the very
    // end, a selector that is a line break, and digits outside ASCII, the last of which takes two
    // UTF-16 units.
    for (const char16_t *code :
         {u"<#1#><#2#>", u"<#12#>", u"#> <#1#>", u"<#1#> and #> here", u"<#1> x <#2#>", u"<#a",
          u"<#", u"<", u"<<##>", u"<#9#>@\t", u"@<#a#>", u"<#1#>@<#:#>", u"<#\r\n#>", u"<#1\r\n#>",
          u"<#\uFF11#>", u"<#\U0001D7CF#>"}) {
        // No length is given, so the text ends at the first zero unit. A template with a NUL
        // inside cannot go in the list above and is added separately below.
        CodeBlock block = blockWith(QString::fromUtf16(code));
        // The value looks like template text with a bad selector. Were the expansion to scan
        // inserted values again, it would raise for "<#1#>" where the checker, which judges the
        // template, reports no error.
        block.lastValues[0] = QStringLiteral("@value\t<#x#>");
        block.moduleName = QStringLiteral("modMain");
        blocks.push_back(block);
    }
    // Puts a bad selector behind a NUL, so both sides must agree on whether the scan gets past
    // that character.
    blocks.push_back(blockWith(QStringLiteral("<#1#>") + QChar(u'\0') + QStringLiteral("<#b#>")));
    // This template and the next lie on either side of the length limit. Neither contains a "#",
    // so no placeholder can be found and length is all that differs.
    blocks.push_back(blockWith(QString(32768, u'<')));
    blocks.push_back(blockWith(QString(32767, u'<')));
    for (const CodeBlock &block : blocks) {
        // A Null template is expanded as an empty one.
        const QString code = block.code.value_or(QString());
        // Cut to 60 characters so that a failure on one of the longest templates stays readable.
        SCOPED_TRACE(code.left(60).toStdString());
        // 0 stands for an expansion that raised nothing.
        int raised = 0;
        try {
            // The filled text is not looked at; only whether the call raises matters, and with
            // which number.
            TemplateText::expand(code, valuesOf(block));
        } catch (const PlatformError &e) {
            // Only a PlatformError is an expected outcome; another exception leaves the loop and
            // fails the test.
            raised = e.number();
        }
        const Findings findings = checkBlock(block);
        // Works both ways: it fails for an error the checker missed and for one it reports on a
        // template that expands.
        EXPECT_EQ(hasError(findings), raised != 0);
        // The first error names the number of the prompt the insertion stops with.
        const auto first = std::find_if(findings.begin(), findings.end(), [](const Finding &f) {
            return f.severity == Severity::Error;
        });
        // The expansion stops at its first fault while the checker goes on, so only the first
        // Error can be compared. For "<#x#> <#3#>\r\n<#0#> <#1" the checker lists 13 and then 9,
        // and the expansion must raise 13. Without an Error both sides are 0.
        EXPECT_EQ(first == findings.end() ? 0 : first->error, raised);
    }
}

} // namespace
} // namespace tw::snip
