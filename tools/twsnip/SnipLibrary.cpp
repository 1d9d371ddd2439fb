/*
 * Works out where the code block library is, holds its database open for the life of one object
 * and looks blocks up in it. libraryPath turns a folder, a server URI or the stored setting into a
 * path of the kind the constructor opens. The lookups all go through CodeBlockRows on that one
 * connection; find filters the full list in memory instead of querying by name. Failures leave as
 * PlatformError.
 */
#include "tools/twsnip/SnipLibrary.h"

#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Workspace.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/PlatformError.h"

#include <QDir>
#include <QFileInfo>

namespace tw::snip {

QString libraryPath(const std::optional<QString> &folder)
{
    if (folder) {
        // Tested before QDir sees the value, which would take a URI for a relative folder and put
        // the working directory in front of it.
        if (DatabaseLocation::isServer(*folder))
            return *folder;
        return DatabaseLocation::databasePath(QDir(*folder).absolutePath() + u'/');
    }
    const QString configured =
        SettingsStore::read(DatabaseLocation::application(), DatabaseLocation::section(),
                            DatabaseLocation::readKey(), QString());
    if (configured.isEmpty())
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("no code block library is set in %1: choose one in the "
                                           "add-in's Options or give --library FOLDER|URI")
                                .arg(SettingsStore::filePath(DatabaseLocation::application())));
    return DatabaseLocation::databasePath(configured);
}

SnipLibrary::SnipLibrary(const QString &path) : m_path(path)
{
    // A server's database is found by connecting; the engine's error then names the server.
    if (!DatabaseLocation::isServer(path) && !QFileInfo::exists(path))
        throw PlatformError(Err::FileNotFound,
                            QStringLiteral("there is no code block library %1").arg(path));
    // If this or the check above throws, no object exists and the destructor does not run, so
    // there is nothing to close.
    m_database = dao::DBEngine().Workspaces(0).OpenDatabase(path);
}

SnipLibrary::~SnipLibrary()
{
    // References handed out by database() must not be used after this.
    if (m_database)
        m_database->Close();
}

std::vector<CodeBlockEntry> SnipLibrary::listed()
{
    return CodeBlockRows::listEntries(*m_database);
}

std::vector<CodeBlock> SnipLibrary::allBlocks()
{
    return CodeBlockRows::readAllBlocks(*m_database);
}

CodeBlock SnipLibrary::find(const QString &name)
{
    const std::vector<CodeBlock> blocks = allBlocks();
    bool isNumber = false;
    // A number too large for an int leaves isNumber false, so such a name is compared as text
    // only.
    const int id = name.toInt(&isNumber);
    // Both lists point into `blocks`, which therefore has to stay unchanged until the function
    // ends.
    std::vector<const CodeBlock *> exact;
    std::vector<const CodeBlock *> partial;
    for (const CodeBlock &block : blocks) {
        // An id wins at once over descriptions already collected: "12" gives block 12 even if an
        // earlier block is described as "12".
        if (isNumber && block.id == id)
            return block;
        const QString description = block.description.value_or(QString());
        if (description.compare(name, Qt::CaseInsensitive) == 0)
            exact.push_back(&block);
        else if (!name.isEmpty() && description.contains(name, Qt::CaseInsensitive))
            partial.push_back(&block);
    }
    // Partial matches count only when there is no exact one: "loop" finds "Loop" although "For
    // loop" contains it too, but two blocks both described as "Loop" are still ambiguous.
    const std::vector<const CodeBlock *> &found = exact.empty() ? partial : exact;
    if (found.size() == 1)
        return *found.front();
    if (found.empty())
        throw PlatformError(
            Err::InvalidCall,
            QStringLiteral("no code block in %1 has the id or description '%2'").arg(m_path, name));
    QStringList candidates;
    for (const CodeBlock *block : found)
        candidates.append(QStringLiteral("%1 %2").arg(block->id).arg(*block->description));
    throw PlatformError(Err::InvalidCall,
                        QStringLiteral("'%1' matches %2 code blocks: %3; name one by its id")
                            .arg(name)
                            .arg(found.size())
                            .arg(candidates.join(QStringLiteral(", "))));
}

} // namespace tw::snip
