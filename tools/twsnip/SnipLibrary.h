#pragma once

#include "data/CodeBlock.h"
#include "data/CodeBlockRows.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tw::dao {
class Database;
}

namespace tw::snip {

// The code block library a command works on: the file in `folder` (or the database a PostgreSQL
// URI names) when one is given, else the one the add-in's settings name. Raises a PlatformError
// whose description says which.
QString libraryPath(const std::optional<QString> &folder);

// A library opened for a command.
class SnipLibrary
{
public:
    explicit SnipLibrary(const QString &path);
    ~SnipLibrary();
    SnipLibrary(const SnipLibrary &) = delete;
    SnipLibrary &operator=(const SnipLibrary &) = delete;

    const QString &path() const { return m_path; }
    // The blocks the Insert Code dialog lists, in its order.
    std::vector<CodeBlockEntry> listed();
    // The block a user names: its id, else the one block whose description is the text
    // (without regard to case), else the one whose description contains it. Error 5 naming the
    // text when none or several match.
    CodeBlock find(const QString &name);
    // Every block of the library, listed or not, in key order.
    std::vector<CodeBlock> allBlocks();
    dao::Database &database() { return *m_database; }

private:
    QString m_path;
    std::shared_ptr<dao::Database> m_database;
};

} // namespace tw::snip
