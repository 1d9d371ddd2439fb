#include "lib/ExpandTabs.h"

#include "platform/runtime/PlatformError.h"

#include <QStringList>

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace tw;

namespace {

const QChar kNul(0);

// The straightforward form of the expansion: a buffer sized for the result plus a NUL, in which
// every tab is overwritten by its spaces followed by the rest of the buffer, the length kept.
// A tab's column counts from the character after the last CR or LF before it.
QString rewritingExpandTabs(const QString &text, qsizetype width)
{
    const qsizetype tabs = text.count(u'\t');
    if (tabs == 0)
        return text;
    const qsizetype size = text.size() + 1 + (width - 1) * tabs;
    QString buffer = text + kNul;
    buffer += QString(size - buffer.size(), u' ');
    qsizetype search = 0;
    for (qsizetype i = 0; i < tabs; ++i) {
        const qsizetype p = buffer.indexOf(u'\t', search);
        search = p + 1;
        const qsizetype lineStart =
            std::max(buffer.lastIndexOf(u'\r', p), buffer.lastIndexOf(u'\n', p)) + 1;
        const qsizetype spaces = width - (p - lineStart) % width;
        const QString rewritten = QString(spaces, u' ') + buffer.mid(p + 1);
        buffer.replace(p, size - p, rewritten.left(size - p));
        EXPECT_EQ(buffer.size(), size);
    }
    return buffer.left(buffer.indexOf(kNul));
}

QString withNul(const char *before, const char *after)
{
    return QString::fromUtf8(before) + kNul + QString::fromUtf8(after);
}

int errorOf(const QString &text, std::int16_t width)
{
    return tw::test::raisedErrorNumber([&] { (void)ExpandTabs(text, width); });
}

} // namespace

TEST(ExpandTabs, TabStopsFollowTheColumnInTheLine)
{
    struct Case
    {
        const char *name;
        QString text;
        QString expanded;
    };
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"no tabs", QStringLiteral("a b\r\nc"), QStringLiteral("a b\r\nc")},
        {"no tabs keeps NULs", withNul("ab", "c"), withNul("ab", "c")},
        {"first character", QStringLiteral("\tx"), QStringLiteral("    x")},
        {"after three characters", QStringLiteral("abc\tx"), QStringLiteral("abc x")},
        {"after four characters", QStringLiteral("abcd\tx"), QStringLiteral("abcd    x")},
        // Every line starts at column 0, whatever the lines before it hold.
        {"line start after two", QStringLiteral("ab\r\n\tx"), QStringLiteral("ab\r\n    x")},
        {"line start after three", QStringLiteral("abc\r\n\tx"), QStringLiteral("abc\r\n    x")},
        {"after LF alone", QStringLiteral("abc\n\tx"), QStringLiteral("abc\n    x")},
        {"after CR alone", QStringLiteral("abc\r\tx"), QStringLiteral("abc\r    x")},
        {"LF CR is two breaks", QStringLiteral("abc\n\r\tx"), QStringLiteral("abc\n\r    x")},
        {"empty lines before", QStringLiteral("abcde\r\n\r\n\tx"),
         QStringLiteral("abcde\r\n\r\n    x")},
        {"inside the second line", QStringLiteral("abcde\r\nxy\tz"),
         QStringLiteral("abcde\r\nxy  z")},
        {"each line its own", QStringLiteral("a\tb\r\nabc\tc\nab\td"),
         QStringLiteral("a   b\r\nabc c\nab  d")},
        {"after an expanded tab", QStringLiteral("x\r\n\tab\tc"), QStringLiteral("x\r\n    ab  c")},
        {"two at the start", QStringLiteral("\t\tx"), QStringLiteral("        x")},
        {"two at a line start", QStringLiteral("End\r\n\t\tx"), QStringLiteral("End\r\n        x")},
        {"only a tab", QStringLiteral("\t"), QStringLiteral("    ")},
        {"cut at NUL", withNul("\ta", "b\tc"), QStringLiteral("    a")},
        {"tabs only after NUL", withNul("ab", "\t"), QStringLiteral("ab")},
        {"NUL first", withNul("", "\t"), QString()},
        // Columns count UTF-16 code units: the emoji takes two.
        {"non-ASCII", QStringLiteral("\u00e9\t\u4e2d\U0001F600\t|"),
         QStringLiteral("\u00e9   \u4e2d\U0001F600 |")},
        // Other separators of lines are ordinary characters.
        {"form feed and U+2028", QStringLiteral("a\f\u2028\tx"), QStringLiteral("a\f\u2028 x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandTabs(c.text, 4), c.expanded) << c.name;
}

TEST(ExpandTabs, MatchesTheRewritingBufferForAnyWidth)
{
    QStringList texts = {
        QStringLiteral("Sub <#1#>()\r\n\tDim x\r\n\t\tx = 1\r\n\tEnd Sub\r\n"),
        QStringLiteral("\t\t\t"),
        QStringLiteral("a\tbb\tccc\tdddd\teeeee\t"),
        withNul("\t1\t22", "\t333"),
        QStringLiteral("x\n\ty\r\t\tz"),
        // Long lines, so that the line breaks fall on every offset within a block of eight.
        QStringLiteral("abcdefghijklmnopq\r\nab\tcdefghijklmnopqrstu\r\nabcdefghij\tk\t"),
        QStringLiteral("\tabcdefghijklmnopqrstuvwxyz0123456789\t\r\nabcdefghijklmnopqrstuvwx\n\t"),
    };
    // Random texts over the characters that matter: tabs, line breaks, wide characters, and in
    // every fourth text a NUL somewhere.
    const QString alphabet = QStringLiteral("a\t\t\r\n \u00e9bcdef");
    std::mt19937 random(20240305);
    for (int i = 0; i < 400; ++i) {
        QString text;
        const int size = int(random() % 160);
        for (int j = 0; j < size; ++j)
            text += alphabet.at(qsizetype(random() % std::uint32_t(alphabet.size())));
        if (i % 4 == 0)
            text.insert(qsizetype(random() % std::uint32_t(size + 1)), kNul);
        texts += text;
    }
    for (const std::int16_t width : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17}) {
        for (const QString &text : texts) {
            EXPECT_EQ(ExpandTabs(text, width), rewritingExpandTabs(text, width))
                << "width " << width << ": " << text.toStdString();
        }
    }
}

TEST(ExpandTabs, BadWidthsRaiseOnlyWhenThereIsATab)
{
    EXPECT_EQ(errorOf(QStringLiteral("a\tb"), 0), 11);
    EXPECT_EQ(errorOf(QStringLiteral("a\tb"), -4), 5);
    EXPECT_EQ(ExpandTabs(QStringLiteral("ab"), 0), QStringLiteral("ab"));
    EXPECT_EQ(ExpandTabs(QStringLiteral("ab"), -4), QStringLiteral("ab"));
}
