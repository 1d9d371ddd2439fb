#pragma once

#include <QString>

namespace tw::host {

// The IDE's name: its window title and the title of its own messages.
inline QString ideTitle()
{
    return QStringLiteral("Snipvault IDE");
}

} // namespace tw::host
