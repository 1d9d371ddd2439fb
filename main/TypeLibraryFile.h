#pragma once

#include <QString>

namespace tw {

// The type library of the executable, "twSnipvault32.xml": the introspection XML of its
// creatable classes with their members in slot order, as the server publishes them on the bus.
// Shipped beside the executable for clients that check their calls before they connect.
QString typeLibraryXml();

} // namespace tw
