/*
 * Checks the highlighter by turning the formats of one line into a string with a letter for each
 * character, so an expected colouring can be compared position by position with its source. Each
 * call uses a fresh document, so no state carries over from one case to the next.
 */
#include "host/ui/VbSyntaxHighlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

// The colour of each character of a one-line text, as a letter: k keyword, c comment,
// s string, n number, '.' plain.
std::string colours(const QString &line)
{
    QTextDocument document;
    VbSyntaxHighlighter highlighter(&document);
    document.setPlainText(line);
    // Applies the rules at once, since no event loop runs here to carry out a delayed
    // highlighting.
    highlighter.rehighlight();
    const QList<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
    std::string result(std::size_t(line.size()), '.');
    for (const QTextLayout::FormatRange &range : formats) {
        // The mask removes the alpha byte, which rgb() sets to 0xFF for an opaque colour and which
        // would defeat the comparisons.
        const QRgb rgb = range.format.foreground().color().rgb() & 0xFFFFFF;
        // An unexpected colour becomes "?", which no case expects, so it fails visibly.
        const char code = rgb == 0x00008B   ? 'k'
                          : rgb == 0x008000 ? 'c'
                          : rgb == 0xA31515 ? 's'
                          : rgb == 0x098658 ? 'n'
                                            : '?';
        for (int i = range.start; i < range.start + range.length; ++i)
            result[std::size_t(i)] = code;
    }
    return result;
}

TEST(VbSyntaxHighlighterTest, ColoursKeywordsCommentsStringsAndNumbers)
{
    // Covers marks with two meanings: an apostrophe inside a string starts no comment, doubled
    // quotes do not end a string, and "&" is plain as an operator but part of the number in &HFF&.
    // Rem starts a comment only as a whole word, so Remark stays plain.
    const struct
    {
        const char *line;
        const char *expected;
    } cases[] = {
        {"Dim s As String", "kkk...kk.kkkkkk"},
        {"x = \"it's\" ' note", "....ssssss.cccccc"},
        {"s = \"a \"\"q\"\"\" & &HFF&", "....sssssssss...nnnnn"},
        {"n = 1.5E+3 + 2#", "....nnnnnn...nn"},
        {"Rem Dim x", "ccccccccc"},
        {"Remark = 1: Rem x", ".........n..ccccc"},
        {"#If Win32 Then", "kkk.......kkkk"},
        {"Left$(s, 2) & Chr$(9)", ".........n.........n."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(colours(QString::fromUtf8(c.line)), std::string(c.expected)) << c.line;
}

} // namespace
} // namespace tw::host
