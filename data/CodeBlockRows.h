#pragma once

#include "data/CodeBlock.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tw {

namespace dao {
class Database;
class Recordset;
} // namespace dao

// One entry of the Insert Code list: the text the list shows and the block's key.
struct CodeBlockEntry
{
    QString text;
    std::int32_t id = 0;

    friend bool operator==(const CodeBlockEntry &, const CodeBlockEntry &) = default;
};

// The mapping between a `CodeBlock` value and the rows of the code block table: a block's
// fields are read into the value and written from it here alone, Null kept apart from "".
// Errors of the engine reach the caller as raised (a damaged library 3049, a missing field
// 3265, a read-only file ...).
namespace CodeBlockRows {

// A new library file at `path` (its folder made when missing) with the code block table, open
// for the one writer that builds it before anybody else knows the file: no waits for the disk,
// no journal file, and the file's lock held until the database is closed. The builder closes it
// before handing the file on. For libraries that tests and benchmarks build by the thousand: a
// file built this way may share its change counter with another one, so that a reader holding
// the old file open would not notice the other copied over it (the starter library is built in
// the engine's normal way for that reason). A PostgreSQL URI makes that database on its server,
// with the table, and nothing else.
std::shared_ptr<dao::Database> createLibraryFile(const QString &path);

// The current row of `rows` as a block. A Null "Has params" reads as false. (Not const: the
// engine reads a field through the recordset's current position and its row cache.)
CodeBlock readBlock(dao::Recordset &rows);

// The row of key `id` read anew, as a block; nothing when the library no longer holds it.
std::optional<CodeBlock> readBlock(dao::Database &database, std::int32_t id);

// The values an insertion remembers in a block's row, as the parameters dialog's boxes save them:
// element n - 1 for "last parN val", element 8 for the module name. An element that holds
// nothing leaves its field as it is; one that holds Null empties it.
using RememberedValues = std::array<std::optional<CodeBlock::Text>, CodeBlock::ParameterCount + 1>;

// Writes `values` into the row of key `id` in one update (nothing when no element holds a
// value). Raises 3021 naming the key when the library no longer holds the row. Within a
// dao::Transaction the values stay until it is committed.
void rememberValues(dao::Database &database, std::int32_t id, const RememberedValues &values);

// Adds `block` as a new row of `rows` (AddNew, every field but the key, Update) and gives the
// key that the engine assigned; `block.id` is not written. The new row becomes current (moved
// to as code moves, so `rows` should not be a data control's recordset).
std::int32_t appendBlock(dao::Recordset &rows, const CodeBlock &block);

// Adds every block, in order, through one recordset on `database`. Outside a transaction the
// engine commits each row on its own, so a failure leaves the rows before it in place and
// raises; within one (dao::Transaction) the rows arrive together or not at all.
// `added`, when given, is told after each row how many are in.
void appendBlocks(dao::Database &database, std::span<const CodeBlock> blocks,
                  const std::function<void(std::size_t added)> &added = {});

// Adds blocks one at a time through one recordset on `database`, as appendBlocks does, for a
// caller that has them one at a time (an import read as a stream).
class BlockAppender
{
public:
    explicit BlockAppender(dao::Database &database);
    void append(const CodeBlock &block);
    void close();

private:
    std::shared_ptr<dao::Recordset> m_rows;
};

// Hands each row of the record source `source` to `visit`, in its order, one at a time:
// memory does not grow with the table.
void forEachBlock(dao::Database &database, const QString &source,
                  const std::function<void(const CodeBlock &block)> &visit);

// Every row of the record source `source`, in its order.
std::vector<CodeBlock> readBlocks(dao::Database &database, const QString &source);
// The rows of the keys `ids`, listed or not, in no particular order; a key the library does not
// hold is left out.
std::vector<CodeBlock> readBlocks(dao::Database &database, std::span<const std::int32_t> ids);
// Every row of the table, listed or not, in key order.
std::vector<CodeBlock> readAllBlocks(dao::Database &database);

// The Insert Code list as the dialog shows it: for each row of the list query, in the order it
// gives them, the description as text (Null shows "") and the key.
std::vector<CodeBlockEntry> listEntries(dao::Database &database);

// What a search of the Insert Code list reads of a block: its key, description and template.
struct ListedText
{
    std::int32_t id = 0;
    CodeBlock::Text description;
    CodeBlock::Text code;
};

// One of `count` equal parts of the Insert Code list, in its order: readers on connections of
// their own share the reading of a large library.
struct ListPart
{
    std::size_t index = 0;
    std::size_t count = 1;
};

// Hands each row of the list query (of `part` of it) to `visit` in its order, with the three
// fields a search needs and no others read: a search of a large library reads a fraction of
// what whole blocks would take, and memory does not grow with the table.
void forEachListedText(dao::Database &database, const std::function<void(ListedText &&text)> &visit,
                       ListPart part = {});

} // namespace CodeBlockRows

} // namespace tw
