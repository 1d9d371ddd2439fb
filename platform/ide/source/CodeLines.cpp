/*
 * Converts between a file's text with its mixed line breaks and the editor's text, where a break
 * is a single "\n". split cuts the file into lines that remember their own break, and editorText
 * and merge work on that list; filePosition walks the characters directly.
 */
#include "platform/ide/source/CodeLines.h"

#include <QList>

#include <algorithm>

namespace tw::vbsource {

namespace {

// Both views point into the text given to split, which must outlive the lines.
struct Line
{
    QStringView text;
    QStringView lineBreak; // empty for the last line
};

QList<Line> split(QStringView fileText)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        if (!CodeLines::isBreak(fileText[i]))
            continue;
        // CR LF is one break of two characters, while "\n\r" is two breaks with an empty line
        // between them.
        const qsizetype breakSize =
            fileText[i] == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n' ? 2 : 1;
        lines.append({fileText.sliced(start, i - start), fileText.sliced(i, breakSize)});
        i += breakSize - 1;
        start = i + 1;
    }
    // Added even when empty, so "a\n" gives "a" and "", and an empty file gives one line. merge
    // relies on this when it takes 1 from the line counts.
    lines.append({fileText.sliced(start), {}});
    return lines;
}

} // namespace

bool CodeLines::isBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case u'\n':
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case 0xFDD0: // QTextBeginningOfFrame
    case 0xFDD1: // QTextEndOfFrame
        return true;
    default:
        return false;
    }
}

QString CodeLines::editorText(QStringView fileText)
{
    QString text;
    text.reserve(fileText.size());
    for (const Line &line : split(fileText)) {
        text += line.text;
        if (!line.lineBreak.isEmpty())
            text += QLatin1Char('\n');
    }
    return text;
}

qsizetype CodeLines::filePosition(QStringView fileText, qsizetype editorPosition)
{
    qsizetype position = 0;
    // Each step is one editor character. In "a\r\nb", editor position 2 steps over "a" and then CR
    // LF, giving 3; a position past the end gives the file's size.
    for (qsizetype i = 0; i < editorPosition && position < fileText.size(); ++i) {
        const bool crLf = fileText[position] == u'\r' && position + 1 < fileText.size() &&
                          fileText[position + 1] == u'\n';
        position += crLf ? 2 : 1;
    }
    return position;
}

QString CodeLines::merge(QStringView fileText, QStringView edited, QStringView lineEnd)
{
    const QList<Line> old = split(fileText);
    const QList<QStringView> now = edited.split(u'\n');
    // At least one line of each stays in the changed part, so that every kept line has the
    // break that followed it (before) or preceded it (after) in the file.
    const qsizetype limit = std::min(old.size(), now.size()) - 1;
    // With the file "a\r\nb\nc" and the edit "a\nx\nc", limit is 2 and before and after become 1
    // each, so only "b" is replaced: "a\r\nx\nc".
    qsizetype before = 0;
    while (before < limit && old[before].text == now[before])
        ++before;
    qsizetype after = 0;
    while (before + after < limit &&
           old[old.size() - 1 - after].text == now[now.size() - 1 - after])
        ++after;

    QString text;
    text.reserve(fileText.size() + edited.size());
    for (qsizetype i = 0; i < before; ++i)
        text.append(old[i].text).append(old[i].lineBreak);
    for (qsizetype i = before; i < now.size() - after; ++i) {
        if (i > before)
            text += lineEnd;
        text += now[i];
    }
    // A kept line at the end brings the break in front of it. The index i - 1 stays at 0 or above
    // because after is less than old.size().
    for (qsizetype i = old.size() - after; i < old.size(); ++i)
        text.append(old[i - 1].lineBreak).append(old[i].text);
    return text;
}

} // namespace tw::vbsource
