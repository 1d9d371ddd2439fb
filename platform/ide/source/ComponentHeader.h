#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tw::vbsource {

// The part of a component file before its code, which the code window does not show and which
// is written back exactly as read: the VERSION line, the BEGIN ... END description blocks (a
// form's controls, a class's settings) and the "Attribute VB_..." lines after them.
class ComponentHeader
{
public:
    // The number of bytes of `bytes` that form the header, ending after a line end or at the
    // end of the file (0 when the file starts with code). A description block that never ends
    // takes the file up to its first line that no description holds, else the whole file.
    static qsizetype length(QByteArrayView bytes);

    // The line number (from 1) of the "Begin" of a description block in `header` that has no
    // "End"; 0 when every block ends.
    static int unendedBlockLine(QByteArrayView header);

    // The name from the header's `Attribute VB_Name = "..."` line; empty when there is none.
    static QString componentName(QByteArrayView header);
};

} // namespace tw::vbsource
