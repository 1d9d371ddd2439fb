#include "platform/ide/source/CodeLines.h"

#include <QString>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

// "|" in the cases stands for U+2028 and "~" for U+2029, which the code window shows as line
// breaks but the file holds as characters.
QString text(const char *c)
{
    QString s = QString::fromUtf8(c);
    s.replace(QLatin1Char('|'), QChar::LineSeparator);
    s.replace(QLatin1Char('~'), QChar::ParagraphSeparator);
    return s;
}

TEST(CodeLinesTest, TheWindowBreaksLinesAtEverySeparator)
{
    const QString file = text("A\r\nB\rC\nD|E~F") + QChar(0xFDD0) + u'G' + QChar(0xFDD1) + u'H';
    EXPECT_EQ(vbsource::CodeLines::editorText(file), QStringLiteral("A\nB\nC\nD\nE\nF\nG\nH"));
    EXPECT_EQ(vbsource::CodeLines::filePosition(file, 2), 3);   // B, after the CR LF
    EXPECT_EQ(vbsource::CodeLines::filePosition(file, 8), 9);   // E
    EXPECT_EQ(vbsource::CodeLines::filePosition(file, 15), 16); // the end
}

struct MergeCase
{
    const char *name;
    const char *file;
    const char *edited; // the code window's text after the edit
    const char *merged; // new lines end in CR LF
};

class CodeLinesMergeTest : public testing::TestWithParam<MergeCase>
{
};

TEST_P(CodeLinesMergeTest, KeepsTheUntouchedLinesAndTheirBreaks)
{
    const MergeCase &c = GetParam();
    const QString file = text(c.file);
    EXPECT_EQ(vbsource::CodeLines::merge(file, text(c.edited), u"\r\n"), text(c.merged));
    // The merged text shows in the window as the edit left it.
    EXPECT_EQ(vbsource::CodeLines::editorText(text(c.merged)), text(c.edited));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CodeLinesMergeTest,
    testing::Values(
        MergeCase{"Unchanged", "A|B\r\nC\rD\n", "A\nB\nC\nD\n", "A|B\r\nC\rD\n"},
        MergeCase{"LineInsertedAfterASeparator", "A|B\r\nC", "A\nX\nB\nC", "A|X\r\nB\r\nC"},
        MergeCase{"LineInsertedBeforeASeparator", "A\r\nB~C", "A\nX\nB\nC", "A\r\nX\r\nB~C"},
        MergeCase{"TypedIntoALineNextToSeparators", "A|B~C", "A\nBx\nC", "A|Bx~C"},
        MergeCase{"LineDeleted", "A|B~C\r\n", "A\nC\n", "A|C\r\n"},
        MergeCase{"LastLinesDeleted", "A|B~C", "A", "A"},
        MergeCase{"EverythingDeleted", "A|B", "", ""},
        MergeCase{"AppendedAfterAFinalSeparator", "A|", "A\nB\n", "A|B\r\n"},
        MergeCase{"AppendedWithoutAFinalBreak", "A|B", "A\nB\nC", "A|B\r\nC"},
        MergeCase{"MixedLineEndsKept", "A\nB\rC\r\nD", "A\nB\nX\nC\nD", "A\nB\rX\r\nC\r\nD"},
        MergeCase{"IntoAnEmptyFile", "", "X\n", "X\r\n"}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tw::host
