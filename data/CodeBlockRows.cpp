#include "data/CodeBlockRows.h"

#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tw::CodeBlockRows {

namespace {

CodeBlock::Text textOf(const Variant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toText();
}

// The engine stores a null QString as Null: "" is written as a text that is empty, not null.
Variant valueOf(const CodeBlock::Text &text)
{
    if (!text)
        return Variant::null();
    if (text->isNull())
        return Variant(QStringLiteral(""));
    return Variant(*text);
}

void writeRow(dao::Recordset &rows, const CodeBlock &block)
{
    rows.AddNew();
    rows.setCollect(CodeBlocksTable::description(), valueOf(block.description));
    rows.setCollect(CodeBlocksTable::code(), valueOf(block.code));
    rows.setCollect(CodeBlocksTable::env(), block.env ? Variant(*block.env) : Variant::null());
    rows.setCollect(CodeBlocksTable::fields(), Variant(block.hasParams));
    for (int n = 1; n <= CodeBlock::ParameterCount; ++n) {
        const auto i = std::size_t(n - 1);
        rows.setCollect(CodeBlocksTable::par(n), valueOf(block.parNames[i]));
        rows.setCollect(CodeBlocksTable::lastParVal(n), valueOf(block.lastValues[i]));
    }
    rows.setCollect(CodeBlocksTable::moduleName(), valueOf(block.moduleName));
    rows.Update();
}

} // namespace

std::shared_ptr<dao::Database> createLibraryFile(const QString &path)
{
    if (DatabaseLocation::isServer(path)) {
        // A database on a server has no file to tune: it is made and given the table.
        std::shared_ptr<dao::Database> database = dao::DBEngine::Workspaces(0).CreateDatabase(path);
        CodeBlocksTable::create(*database);
        return database;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::shared_ptr<dao::Database> database = dao::DBEngine::Workspaces(0).CreateDatabase(path);
    // Nobody else has the file yet: the engine's one commit per row need not wait for the disk,
    // keep a journal file nor take and drop the file's lock each time. None of this stays with
    // the file: opened again, it has the rollback journal of every new library.
    database->Execute(QStringLiteral("PRAGMA synchronous=OFF"));
    database->Execute(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    database->Execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    CodeBlocksTable::create(*database);
    return database;
}

static_assert(CodeBlock::ParameterCount == CodeBlocksTable::ParameterCount);

CodeBlock readBlock(dao::Recordset &rows)
{
    CodeBlock block;
    block.id = rows.Collect(CodeBlocksTable::idCode()).toLong();
    block.description = textOf(rows.Collect(CodeBlocksTable::description()));
    block.code = textOf(rows.Collect(CodeBlocksTable::code()));
    const Variant env = rows.Collect(CodeBlocksTable::env());
    block.env = env.isNull() ? std::nullopt : std::optional<std::int16_t>(env.toInteger());
    const Variant fields = rows.Collect(CodeBlocksTable::fields());
    block.hasParams = !fields.isNull() && fields.toBool();
    for (int n = 1; n <= CodeBlock::ParameterCount; ++n) {
        const auto i = std::size_t(n - 1);
        block.parNames[i] = textOf(rows.Collect(CodeBlocksTable::par(n)));
        block.lastValues[i] = textOf(rows.Collect(CodeBlocksTable::lastParVal(n)));
    }
    block.moduleName = textOf(rows.Collect(CodeBlocksTable::moduleName()));
    return block;
}

std::optional<CodeBlock> readBlock(dao::Database &database, std::int32_t id)
{
    const std::shared_ptr<dao::Recordset> rows =
        database.OpenRecordset(CodeBlockSources::parameters(id));
    std::optional<CodeBlock> block;
    if (rows->RecordCount() > 0) {
        rows->MoveFirst();
        // The whole row in one statement: field by field, a server is asked once per field.
        rows->rereadCurrent();
        block = readBlock(*rows);
    }
    rows->Close();
    return block;
}

void rememberValues(dao::Database &database, std::int32_t id, const RememberedValues &values)
{
    if (std::none_of(values.begin(), values.end(), [](const auto &value) { return bool(value); }))
        return;
    const std::shared_ptr<dao::Recordset> rows =
        database.OpenRecordset(CodeBlockSources::parameters(id));
    if (rows->RecordCount() == 0)
        throw PlatformError(dao::DbErr::NoCurrentRecord,
                            QStringLiteral("No current record: the library holds no code block "
                                           "with the key %1")
                                .arg(id));
    rows->MoveFirst();
    // What the save checks against, read in one statement with the rest of the row.
    rows->rereadCurrent();
    for (int n = 1; n <= CodeBlock::ParameterCount + 1; ++n) {
        const std::optional<CodeBlock::Text> &value = values[std::size_t(n - 1)];
        if (value)
            rows->setCollect(n <= CodeBlock::ParameterCount ? CodeBlocksTable::lastParVal(n)
                                                            : CodeBlocksTable::moduleName(),
                             valueOf(*value));
    }
    rows->Update();
    rows->Close();
}

std::int32_t appendBlock(dao::Recordset &rows, const CodeBlock &block)
{
    writeRow(rows, block);
    // The engine puts an added row after the others of the recordset.
    rows.MoveLast();
    return rows.Collect(CodeBlocksTable::idCode()).toLong();
}

BlockAppender::BlockAppender(dao::Database &database)
    : m_rows(database.OpenRecordset(CodeBlockSources::editor()))
{}

void BlockAppender::append(const CodeBlock &block)
{
    writeRow(*m_rows, block);
}

void BlockAppender::close()
{
    m_rows->Close();
}

void appendBlocks(dao::Database &database, std::span<const CodeBlock> blocks,
                  const std::function<void(std::size_t added)> &added)
{
    BlockAppender appender(database);
    std::size_t count = 0;
    for (const CodeBlock &block : blocks) {
        appender.append(block);
        if (added)
            added(++count);
    }
    appender.close();
}

void forEachBlock(dao::Database &database, const QString &source,
                  const std::function<void(const CodeBlock &block)> &visit)
{
    const std::shared_ptr<dao::Recordset> rows = database.OpenRecordset(source);
    if (rows->RecordCount() > 0) {
        rows->MoveFirst();
        while (!rows->Eof()) {
            visit(readBlock(*rows));
            rows->MoveNext();
        }
    }
    rows->Close();
}

std::vector<CodeBlock> readBlocks(dao::Database &database, const QString &source)
{
    std::vector<CodeBlock> blocks;
    forEachBlock(database, source, [&blocks](const CodeBlock &block) { blocks.push_back(block); });
    return blocks;
}

std::vector<CodeBlock> readBlocks(dao::Database &database, std::span<const std::int32_t> ids)
{
    if (ids.empty())
        return {};
    return readBlocks(database, CodeBlockSources::keys(ids));
}

std::vector<CodeBlock> readAllBlocks(dao::Database &database)
{
    return readBlocks(database, CodeBlockSources::wholeTable());
}

// As the Insert Code dialog has always read its list: nothing is moved on a recordset that
// counts no rows, and a failing step raises instead of ending the list early.
std::vector<CodeBlockEntry> listEntries(dao::Database &database)
{
    const std::shared_ptr<dao::Recordset> rows =
        database.OpenRecordset(CodeBlockSources::insertCodeList());
    std::vector<CodeBlockEntry> entries;
    if (rows->RecordCount() > 0) {
        entries.reserve(std::size_t(rows->RecordCount()));
        rows->MoveFirst();
        while (!rows->Eof()) {
            entries.push_back({rows->Collect(CodeBlocksTable::description()).joinText(),
                               rows->Collect(CodeBlocksTable::idCode()).toLong()});
            rows->MoveNext();
        }
    }
    rows->Close();
    return entries;
}

void forEachListedText(dao::Database &database, const std::function<void(ListedText &&text)> &visit,
                       ListPart part)
{
    const std::shared_ptr<dao::Recordset> rows =
        database.OpenRecordset(CodeBlockSources::insertCodeList());
    const auto size = std::size_t(rows->RecordCount());
    const std::size_t first = size * part.index / part.count;
    const std::size_t end = size * (part.index + 1) / part.count;
    if (first < end) {
        rows->setAbsolutePosition(std::int32_t(first));
        for (std::size_t at = first; at < end; ++at) {
            visit({rows->Collect(CodeBlocksTable::idCode()).toLong(),
                   textOf(rows->Collect(CodeBlocksTable::description())),
                   textOf(rows->Collect(CodeBlocksTable::code()))});
            rows->MoveNext();
        }
    }
    rows->Close();
}

} // namespace tw::CodeBlockRows
