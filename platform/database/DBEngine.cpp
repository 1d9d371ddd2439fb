/*
 * Hands out the default workspace and refuses an index other than 0.
 */
#include "platform/database/DBEngine.h"

#include "platform/database/DaoErrors.h"

namespace tw::dao {

Workspace DBEngine::Workspaces(int index)
{
    if (index != 0)
        throw itemNotFound(QString::number(index));
    return Workspace();
}

} // namespace tw::dao
