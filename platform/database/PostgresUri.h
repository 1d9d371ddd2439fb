#pragma once

#include <QString>
#include <QStringList>

namespace tw::dao {

// A PostgreSQL connection URI as the engine accepts it for a database name:
//   postgresql://[user@]host[:port]/dbname[?key=value&...]
//   postgresql:///dbname?host=/path/to/socketdir
//   postgresql://?service=NAME (a service of pg_service.conf)
// ("postgres://" too). Parsed by the engine itself, so that a password is refused before any
// part of the text reaches a driver or a log, and every part is checked.
struct PostgresUri
{
    QString host; // a host name, an address, or a socket folder (starts with '/'); may be empty
    int port = -1;
    QString database;
    QString user;
    // libpq settings for the driver's connect options, "key=value" with the value quoted as
    // libpq reads it (sslmode, sslrootcert, service, connect_timeout, ...).
    QStringList options;
    QString service; // when the URI names one

    // True when `name` is meant as a PostgreSQL URI (its scheme), not as a path.
    static bool isUri(const QString &name);
    // Parses `uri`; raises 3044 naming the URI and what is wrong with it. A URI that carries a
    // password is refused with a message that says where passwords belong; neither the message
    // nor any log holds the password.
    static PostgresUri parse(const QString &uri);

    // How messages name the server: "the PostgreSQL server at host:port", "... at the socket
    // folder F (port P)", "... of the service S", or "the default PostgreSQL server (port P)".
    QString serverDescription() const;
};

} // namespace tw::dao
