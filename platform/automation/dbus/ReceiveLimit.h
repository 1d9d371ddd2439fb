#pragma once

class QDBusConnection;

namespace tw {

// Keeps `connection` reading however much it has received and not yet freed.
//
// libdbus stops reading a connection while the messages it received and that are still alive
// add up to its limit (63 MiB), and starts again through the watch callback when they are
// freed. Qt D-Bus reads on a thread of its own but frees a message on the thread that handled
// it, where its callback may not enable the socket notifier ("Socket notifiers cannot be enabled
// or disabled from another thread"): after one message of 63 MiB or more, the connection never
// reads again and the process is deaf for good, names and all. Qt D-Bus queues what it reads
// anyway, so the limit only ever did harm here; it is lifted. False when libdbus could not be
// reached (the reason in `fault`).
bool keepReading(const QDBusConnection &connection, const char **fault = nullptr);

} // namespace tw
