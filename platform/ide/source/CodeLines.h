#pragma once

#include <QString>
#include <QStringView>

namespace tw::vbsource {

// The code of a file as the code window divides it into lines. Besides CR LF, LF and CR, the
// window's text document breaks lines at U+2028, U+2029, U+FDD0 and U+FDD1, characters that it
// cannot hold; an edit must not turn those of the file into line ends.
class CodeLines
{
public:
    // Whether the code window breaks the line at `c` (CR LF counts as one break).
    static bool isBreak(QChar c);

    // `fileText` as the code window holds it: every line break "\n".
    static QString editorText(QStringView fileText);

    // The index in `fileText` of the character at `editorPosition` in editorText(fileText).
    static qsizetype filePosition(QStringView fileText, qsizetype editorPosition);

    // `fileText` changed as `edited` differs from editorText(fileText): the lines before and
    // after the changed ones keep their characters and their own breaks, and the changed
    // lines are written with `lineEnd` between them.
    static QString merge(QStringView fileText, QStringView edited, QStringView lineEnd);
};

} // namespace tw::vbsource
