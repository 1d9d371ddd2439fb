/*
 * Finds where the declarations at the top of a code text end: at the first procedure, or at the
 * comments directly above it. DeclarationsSection::end walks the lines while small helpers
 * classify each by its first words, without regard to case. Carried from line to line are whether
 * a Type or Enum block is open, whether the previous line was continued, and where the current run
 * of comments began.
 */
#include "platform/ide/source/DeclarationsSection.h"

#include <QList>

namespace tw::vbsource {

namespace {

// Gives fewer than `count` words for a short line, so callers check the size before they index.
QList<QStringView> words(QStringView line, int count)
{
    QList<QStringView> result;
    qsizetype i = 0;
    while (result.size() < count) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        if (i == line.size())
            break;
        const qsizetype start = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        result.append(line.sliced(start, i - start));
    }
    return result;
}

bool is(QStringView word, QStringView keyword)
{
    return word.compare(keyword, Qt::CaseInsensitive) == 0;
}

// Words after the optional visibility, for a line of the declarations.
QList<QStringView> statementWords(QStringView line)
{
    QList<QStringView> w = words(line, 4);
    if (!w.isEmpty() && (is(w[0], u"Public") || is(w[0], u"Private") || is(w[0], u"Global")))
        w.removeFirst();
    return w;
}

bool opensBlock(QStringView line)
{
    const QList<QStringView> w = statementWords(line);
    return w.size() >= 2 && (is(w[0], u"Type") || is(w[0], u"Enum"));
}

bool closesBlock(QStringView line)
{
    const QList<QStringView> w = words(line, 2);
    return w.size() == 2 && is(w[0], u"End") && (is(w[1], u"Type") || is(w[1], u"Enum"));
}

// The underscore needs white space before it: "a, _" continues, but "total_" merely ends in a
// name.
bool continues(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.size() >= 2 && trimmed.endsWith(u'_') && trimmed[trimmed.size() - 2].isSpace();
}

// A whole-line comment: "'" or Rem first. A comment's text may continue onto the next line.
bool isComment(QStringView line)
{
    const QList<QStringView> w = words(line, 1);
    return !w.isEmpty() && (w[0].startsWith(u'\'') || is(w[0], u"Rem"));
}

} // namespace

bool DeclarationsSection::opensProcedure(QStringView line)
{
    // Four words suffice for the longest opening, "Private Static Property Get". "Private Declare
    // Sub Beep" is no procedure, since "Declare" stands where the keyword is expected.
    const QList<QStringView> w = words(line, 4);
    qsizetype i = 0;
    if (i < w.size() && (is(w[i], u"Public") || is(w[i], u"Private") || is(w[i], u"Friend")))
        ++i;
    if (i < w.size() && is(w[i], u"Static"))
        ++i;
    if (i + 1 >= w.size())
        return false;
    if (is(w[i], u"Sub") || is(w[i], u"Function"))
        return true;
    return is(w[i], u"Property") &&
           (is(w[i + 1], u"Get") || is(w[i + 1], u"Let") || is(w[i + 1], u"Set"));
}

qsizetype DeclarationsSection::end(QStringView code)
{
    bool inBlock = false;
    bool continued = false;
    bool continuedComment = false;
    // Start of the run of comment lines directly above the current line; -1 when a blank line
    // or a statement came last.
    qsizetype comments = -1;
    qsizetype start = 0;
    while (start < code.size()) {
        qsizetype stop = code.indexOf(u'\n', start);
        if (stop < 0)
            stop = code.size();
        const QStringView line = code.sliced(start, stop - start);
        // A continuation line is a comment exactly when the line it continues was one; its own
        // first words do not count.
        const bool comment = continued ? continuedComment : isComment(line);
        if (line.trimmed().isEmpty() && !continued) {
            comments = -1;
        } else if (comment) {
            if (comments < 0)
                comments = start;
        } else {
            if (!continued) {
                // Inside a block only its End line matters, so a member whose line begins like a
                // procedure does not end the section.
                if (inBlock)
                    inBlock = !closesBlock(line);
                else if (opensProcedure(line))
                    return comments >= 0 ? comments : start;
                else
                    inBlock = opensBlock(line);
            }
            comments = -1;
        }
        continued = continues(line);
        continuedComment = comment;
        start = stop + 1;
    }
    // No procedure, so everything is declarations. `start` cannot be returned here: after a last
    // line without "\n" it is one past the size.
    return code.size();
}

} // namespace tw::vbsource
