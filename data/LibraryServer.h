#pragma once

#include <QString>

#include <optional>

namespace tw {

// A library setting that names a PostgreSQL server is checked the way a folder is checked for
// its file: by reaching it. Connects to the database of the URI and disconnects again; raises
// the engine's error, whose description names the server and its own reason (or, for a URI that
// is not valid or carries a password, what is wrong with it).
void checkLibraryServer(const QString &uri);
// The same check as a value: nothing when the server takes the connection, else the description
// of the error.
std::optional<QString> libraryServerProblem(const QString &uri);

} // namespace tw
