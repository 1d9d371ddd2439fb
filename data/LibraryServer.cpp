#include "data/LibraryServer.h"

#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Workspace.h"
#include "platform/runtime/PlatformError.h"

namespace tw {

void checkLibraryServer(const QString &uri)
{
    const auto database = dao::DBEngine().Workspaces(0).OpenDatabase(uri);
    database->Close();
}

std::optional<QString> libraryServerProblem(const QString &uri)
{
    try {
        checkLibraryServer(uri);
        return std::nullopt;
    } catch (...) {
        return caughtError().description();
    }
}

} // namespace tw
