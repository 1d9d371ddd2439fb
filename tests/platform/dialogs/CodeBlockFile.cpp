#include "CodeBlockFile.h"

#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"

#include <QDir>

namespace tw::test::CodeBlockFile {

namespace {

void insert(dao::Database &db, int from, int to, const QString &name, int env)
{
    if (to < from)
        return;
    db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < %2) INSERT INTO CodeBlocks (description, code, env, "
                              "fields, par1, \"last par1 val\") SELECT '%3 ' || i, 'first ' || "
                              "i || char(13, 10) || 'second ' || i, %4, -(i % 2), 'p', 'v' || "
                              "i FROM n")
                   .arg(from)
                   .arg(to)
                   .arg(name)
                   .arg(env));
}

} // namespace

QString create(const QString &folder, int rows, int hidden)
{
    QDir().mkpath(folder);
    const QString path = DatabaseLocation::databasePath(folder);
    const auto db = dao::DBEngine::Workspaces(0).CreateDatabase(path);
    db->Execute(QStringLiteral("BEGIN"));
    CodeBlocksTable::create(*db);
    insert(*db, 1, rows, QStringLiteral("Block"), 1);
    insert(*db, 1, hidden, QStringLiteral("Hidden"), 2);
    db->Execute(QStringLiteral("COMMIT"));
    db->Close();
    return path;
}

QStringList descriptions(const QString &path)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto rs =
        db->OpenRecordset(QStringLiteral("select description from codeblocks order by [id code]"));
    QStringList result;
    while (rs->RecordCount() > 0 && !rs->Eof()) {
        const Variant value = rs->Collect(QStringLiteral("description"));
        result << (value.isNull() ? QStringLiteral("<null>") : value.toText());
        rs->MoveNext();
    }
    db->Close();
    return result;
}

Variant field(const QString &path, int idCode, const QString &name)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto rs = db->OpenRecordset(
        QStringLiteral("select * from codeblocks where [id code] = %1").arg(idCode));
    const Variant value = rs->Collect(name);
    db->Close();
    return value;
}

int count(const QString &path, const QString &where)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto rs = db->OpenRecordset(
        QStringLiteral("select count(*) as n from codeblocks where %1").arg(where));
    const int n = rs->Collect(QStringLiteral("n")).toLong();
    db->Close();
    return n;
}

} // namespace tw::test::CodeBlockFile

namespace tw {

void PrintTo(const Variant &value, std::ostream *out)
{
    if (value.isNull())
        *out << "Null";
    else if (value.isEmpty())
        *out << "Empty";
    else
        *out << int(value.type()) << ":\"" << value.joinText().toStdString() << '"';
}

} // namespace tw
