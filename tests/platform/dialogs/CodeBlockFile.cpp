/*
 * Makes code block libraries with predictable contents and reads them back through the database
 * engine. Blocks are first built in memory, then handed to the library builder. Each reader opens
 * the path anew, copies out what it needs and closes the database before returning.
 */
#include "CodeBlockFile.h"

#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "support/BlockLibrary.h"

namespace tw::test::CodeBlockFile {

namespace {

void addBlocks(std::vector<CodeBlock> &blocks, int count, const QString &name, std::int16_t env)
{
    // Counting from 1 makes the numbers match the keys when the rows are stored in order in a new
    // table.
    for (int n = 1; n <= count; ++n) {
        CodeBlock block;
        block.description = QStringLiteral("%1 %2").arg(name).arg(n);
        block.code = QStringLiteral("first %1\r\nsecond %1").arg(n);
        block.env = env;
        block.hasParams = n % 2 == 1;
        block.parNames[0] = QStringLiteral("p");
        block.lastValues[0] = QStringLiteral("v%1").arg(n);
        blocks.push_back(std::move(block));
    }
}

} // namespace

std::vector<CodeBlock> blocks(int rows, int hidden)
{
    std::vector<CodeBlock> made;
    addBlocks(made, rows, QStringLiteral("Block"), 1);
    // Numbering restarts here: blocks(2, 1) gives "Block 1", "Block 2", "Hidden 1".
    addBlocks(made, hidden, QStringLiteral("Hidden"), 2);
    return made;
}

QString create(const QString &folder, int rows, int hidden)
{
    return createBlockLibrary(DatabaseLocation::databasePath(folder), blocks(rows, hidden));
}

QStringList descriptions(const QString &path)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto rs =
        db->OpenRecordset(QStringLiteral("select description from codeblocks order by [id code]"));
    QStringList result;
    // An empty recordset ends the loop at the count, before Eof is asked, and gives an empty list.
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
    // Read without a check for an empty result, so `idCode` must be the key of an existing row.
    const Variant value = rs->Collect(name);
    db->Close();
    return value;
}

int count(const QString &path, const QString &where)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    // `where` goes into the SQL as it stands, so it must be a complete condition; the alias n
    // gives the count a name to collect it by.
    const auto rs = db->OpenRecordset(
        QStringLiteral("select count(*) as n from codeblocks where %1").arg(where));
    const int n = rs->Collect(QStringLiteral("n")).toLong();
    db->Close();
    return n;
}

} // namespace tw::test::CodeBlockFile

namespace tw {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Variant.
// The type number is printed with the text to tell apart values that read alike but differ in
// type.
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
