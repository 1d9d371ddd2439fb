#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tw::host {

// The part of a component file before its code, which the code window does not show and which
// is written back exactly as read: the VERSION line, the BEGIN ... END description blocks (a
// form's controls, a class's settings) and the "Attribute VB_..." lines after them.
class ComponentHeader
{
public:
    // The number of bytes of `bytes` that form the header, ending after a line end (0 when the
    // file starts with code). A description block that never ends takes the whole file.
    static qsizetype length(QByteArrayView bytes);

    // The name from the header's `Attribute VB_Name = "..."` line; empty when there is none.
    static QString componentName(QByteArrayView header);
};

} // namespace tw::host
