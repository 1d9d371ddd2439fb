#pragma once

#include <QStringView>

namespace tw::vbsource {

// The declarations section of a module's code: everything before its first procedure (Option,
// Dim, Private/Public/Global variables, Const, Declare, Type ... End Type and Enum ... End Enum
// blocks, Def..., #If and Attribute lines, comments and blank lines), except the comment lines
// directly above that procedure: the code window shows those with the procedure.
class DeclarationsSection
{
public:
    // Where the section ends in `code` ("\n" line ends): the start of the first Sub, Function or
    // Property line, or of the run of comment lines (' or Rem) directly above it, with no blank
    // line or statement between; the end of the code when it has no procedure. A comment that a
    // blank line parts from the procedure (a module's heading, say) stays in the section.
    static qsizetype end(QStringView code);

    // Whether a line opens a procedure: [Public|Private|Friend] [Static] Sub|Function|
    // Property Get|Let|Set, in any case.
    static bool opensProcedure(QStringView line);
};

} // namespace tw::vbsource
