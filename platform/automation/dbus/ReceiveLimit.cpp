#include "platform/automation/dbus/ReceiveLimit.h"

#include <QDBusConnection>

#include <dlfcn.h>

#include <limits>

namespace tw {

namespace {

// libdbus's own declaration (dbus/dbus-connection.h); Qt D-Bus links libdbus, so the function
// is in the process already, and the build needs no libdbus headers.
using SetMaxReceivedSize = void (*)(void *connection, long size);

SetMaxReceivedSize setMaxReceivedSize()
{
    constexpr const char *symbol = "dbus_connection_set_max_received_size";
    if (void *found = ::dlsym(RTLD_DEFAULT, symbol))
        return reinterpret_cast<SetMaxReceivedSize>(found);
    // Qt D-Bus may have loaded libdbus privately.
    if (void *library = ::dlopen("libdbus-1.so.3", RTLD_LAZY | RTLD_NOLOAD)) {
        void *found = ::dlsym(library, symbol);
        ::dlclose(library);
        return reinterpret_cast<SetMaxReceivedSize>(found);
    }
    return nullptr;
}

} // namespace

bool keepReading(const QDBusConnection &connection, const char **fault)
{
    void *raw = connection.internalPointer();
    if (!raw) {
        if (fault)
            *fault = "the connection is not open";
        return false;
    }
    const SetMaxReceivedSize set = setMaxReceivedSize();
    if (!set) {
        if (fault)
            *fault = "libdbus's dbus_connection_set_max_received_size is not in the process";
        return false;
    }
    set(raw, std::numeric_limits<long>::max());
    return true;
}

} // namespace tw
