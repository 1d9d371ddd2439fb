#pragma once

#include "platform/database/Workspace.h"

namespace tw::dao {

// The database engine: `DBEngine::Workspaces(0).OpenDatabase(path)`. It keeps no state; every
// database opened through it has a connection of its own.
class DBEngine
{
public:
    // Only the default workspace, 0, exists; any other index raises 3265.
    static Workspace Workspaces(int index);
};

} // namespace tw::dao
