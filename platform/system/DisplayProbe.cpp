#include "platform/system/DisplayProbe.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tw {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kFirstX11Port = 6000;

// A socket descriptor closed when it goes out of scope.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool connectLocal(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0; // an abstract name starts with a NUL
    if (path.isEmpty() || std::size_t(path.size()) + offset >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), std::size_t(path.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset +
                                  std::size_t(path.size()) + (abstract ? 0 : 1));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return socket.fd() >= 0 &&
           ::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), length) == 0;
}

bool connectTcp(const QByteArray &host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool connected = false;
    for (const addrinfo *entry = found; entry != nullptr && !connected; entry = entry->ai_next) {
        const Socket socket(
            ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (socket.fd() < 0)
            continue;
        if (::connect(socket.fd(), entry->ai_addr, entry->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{socket.fd(), POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            connected = ::poll(&waiting, 1, kConnectTimeoutMs) == 1 &&
                        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                        error == 0;
        }
    }
    ::freeaddrinfo(found);
    return connected;
}

// DISPLAY is [host]:number[.screen]; no host (or "unix") means the local socket.
bool x11Reachable()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return false;
    const QByteArray host = display.left(colon);
    bool ok = false;
    const int number = display.mid(colon + 1).split('.').constFirst().toInt(&ok);
    if (!ok || number < 0)
        return false;
    if (host.startsWith('/')) // a launcher's socket path
        return connectLocal(display, false);
    if (host.isEmpty() || host == "unix") {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return connectLocal(path, false) || connectLocal(path, true);
    }
    return connectTcp(host, kFirstX11Port + number);
}

bool waylandReachable(bool requested)
{
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty()) {
        if (!requested)
            return false;
        name = "wayland-0"; // the client library's default
    }
    if (name.startsWith('/'))
        return connectLocal(name, false);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && connectLocal(runtime + '/' + name, false);
}

QStringList pluginFolders()
{
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders << own;
    for (const QString &path :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

} // namespace

bool platformPluginInstalled(QByteArrayView name)
{
    if (name.isEmpty())
        return false;
    const QString pattern = QStringLiteral("libq") + QString::fromLatin1(name) + u'*';
    for (const QString &folder : pluginFolders()) {
        if (!QDir(folder).entryList({pattern}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

DisplayChoice probeDisplay()
{
    const QByteArray requested = qgetenv("QT_QPA_PLATFORM").trimmed();
    if (requested.isEmpty()) {
        if (platformPluginInstalled("xcb") && x11Reachable())
            return {true, QByteArrayLiteral("xcb")};
        if (platformPluginInstalled("wayland") && waylandReachable(false))
            return {true, QByteArrayLiteral("wayland")};
        return {};
    }
    for (const QByteArray &entry : requested.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (name.isEmpty() || !platformPluginInstalled(name))
            continue;
        if (name == "offscreen" || name.startsWith("minimal"))
            return {};
        // Other platforms (vnc, eglfs, ...) were asked for by name: trust them.
        const bool reachable = name == "xcb"                ? x11Reachable()
                               : name.startsWith("wayland") ? waylandReachable(true)
                                                            : true;
        if (reachable)
            return {true, {}};
    }
    return {};
}

} // namespace tw
