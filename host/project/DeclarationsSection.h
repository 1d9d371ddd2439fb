#pragma once

#include <QStringView>

namespace tw::host {

// The declarations section of a module's code: everything before its first procedure (Option,
// Dim, Private/Public/Global variables, Const, Declare, Type ... End Type and Enum ... End Enum
// blocks, Def... and #If lines, comments and blank lines).
class DeclarationsSection
{
public:
    // Where the section ends in `code` ("\n" line ends): the start of the line of the first
    // Sub, Function or Property, or the end of the code when it has no procedure.
    static qsizetype end(QStringView code);

    // Whether a line opens a procedure: [Public|Private|Friend] [Static] Sub|Function|
    // Property Get|Let|Set, in any case.
    static bool opensProcedure(QStringView line);
};

} // namespace tw::host
