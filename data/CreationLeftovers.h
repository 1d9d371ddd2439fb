#pragma once

#include <QString>

namespace tw {

// The temporary files of library creations. A creation builds its library under the name
// "<library>.creating-<host>-<process id>-<random>" beside it, so that the file tells which
// process on which machine is making it: a later creation removes what a killed one left and
// leaves alone what a running one is still building.
namespace CreationLeftovers {

// A temporary name, new for each call, for building `library` in this process.
QString buildingName(const QString &library);

// Removes the temporary files (and their journals) of creations of `library` made on this
// machine by processes that have ended. Those of running processes, of other machines (a shared
// network folder) and names of any other form stay. A file that cannot be removed is logged and
// does not stop the creation.
void removeLeftovers(const QString &library);

} // namespace CreationLeftovers

} // namespace tw
