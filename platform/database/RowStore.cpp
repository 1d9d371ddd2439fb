/*
 * Holds the rows of a record source in one of two ways. When the source is a plain list of one
 * table's fields that includes the counter key, only the keys are read at opening, and values are
 * fetched later by key, one field at a time for a block of rows. Otherwise the whole result is
 * copied into a snapshot, which has no key to write back by. Reads go through stored, which looks
 * first at the row last reread, then at the key list and then at the current block. The key list
 * fixes the number and order of rows, so a row deleted since keeps its place and raises when read.
 */
#include "platform/database/RowStore.h"

#include "platform/database/Connection.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/RecordSourceShape.h"

#include <QHash>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace tw::dao {

namespace {

// Rows read together while a recordset is scanned; large enough that the statement costs little
// per row, small enough that the values of one block stay a few hundred kilobytes.
constexpr qsizetype WindowRows = 2048;

bool sameName(const QString &a, const QString &b) noexcept
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

RowStore::RowStore(std::shared_ptr<Connection> connection, const QString &sql)
    : m_connection(std::move(connection))
{
    const RecordSourceShape shape = RecordSourceShape::of(sql);
    if (shape.singleTable)
        openKeyed(sql, shape);
    if (!isKeyed())
        openSnapshot(sql);
}

// The members are set only at the end. Each early return leaves the store without a key, and the
// constructor then falls back to a snapshot.
void RowStore::openKeyed(const QString &sql, const RecordSourceShape &shape)
{
    const QString &table = shape.table;
    const QStringList &listed = shape.fields;
    const std::vector<TableColumn> columns = m_connection->tableColumns(table);
    std::vector<FieldInfo> fields;
    int keyField = -1;
    const auto add = [&](const TableColumn &column) {
        if (column.counterKey)
            keyField = int(fields.size());
        fields.push_back({column.name, column.kind});
    };
    if (shape.allFields) {
        for (const TableColumn &column : columns)
            add(column);
    } else {
        for (const QString &name : listed) {
            const auto it = std::find_if(columns.begin(), columns.end(), [&](const TableColumn &c) {
                return sameName(c.name, name);
            });
            if (it == columns.end())
                return;
            add(*it);
        }
    }
    // Without the key among the selected fields there is nothing to take from the source, since
    // the query below can only ask for a column that the inner SELECT returns.
    if (keyField < 0)
        return;

    // The source runs as written; only its keys are taken from it.
    Rows query = m_connection->run(QStringLiteral("SELECT %1 FROM (%2) AS source")
                                       .arg(quotedName(fields[std::size_t(keyField)].name), sql));
    std::vector<qint64> keys;
    while (query.next())
        keys.push_back(query.value(0).toLongLong());
    // Taken through an index the keys may come in its order; a source that asks for no order
    // gives its rows in the order they were added, as a scan of the table would.
    if (!shape.ordered)
        std::sort(keys.begin(), keys.end());
    m_fields = std::move(fields);
    m_keyField = keyField;
    m_keys = std::move(keys);
    m_table = table;
}

// Also serves one-table sources that do not select their key; for these the declared column kinds
// are looked up by name. For other sources only a Bool column is recognised, and the rest are read
// as Any.
void RowStore::openSnapshot(const QString &sql)
{
    Rows query = m_connection->run(sql);
    const QSqlRecord record = query.record();
    const RecordSourceShape shape = RecordSourceShape::of(sql);
    const std::vector<TableColumn> columns =
        shape.singleTable ? m_connection->tableColumns(shape.table) : std::vector<TableColumn>();
    m_fields.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        ColumnKind kind = record.field(i).metaType().id() == QMetaType::Bool ? ColumnKind::Boolean
                                                                             : ColumnKind::Any;
        for (const TableColumn &column : columns) {
            if (sameName(column.name, name))
                kind = column.kind;
        }
        m_fields.push_back({name, kind});
    }
    while (query.next()) {
        std::vector<QVariant> row;
        row.reserve(m_fields.size());
        for (int i = 0; i < record.count(); ++i)
            row.push_back(query.value(i));
        m_snapshot.push_back(std::move(row));
    }
}

qsizetype RowStore::size() const noexcept
{
    return isKeyed() ? qsizetype(m_keys.size()) : qsizetype(m_snapshot.size());
}

// Gives the first match, so of two result columns with the same name only the first can be reached
// by name.
int RowStore::fieldIndex(const QString &name) const noexcept
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (sameName(m_fields[i].name, name))
            return int(i);
    }
    return -1;
}

QString RowStore::quotedField(int field) const
{
    return quotedName(m_fields[std::size_t(field)].name);
}

Variant RowStore::value(qsizetype row, int field)
{
    // A key is known without reading the row. The row last reread is excepted, so that stored can
    // raise if that row was found to be deleted.
    if (isKeyed() && m_fresh.row != row && field == m_keyField)
        return Variant(std::int64_t(key(row)));
    return readValue(stored(row, field), m_fields[std::size_t(field)].kind);
}

QVariant RowStore::stored(qsizetype row, int field)
{
    if (!isKeyed())
        return m_snapshot[std::size_t(row)][std::size_t(field)];
    // Comes before the key and the block, because a reread row is newer than both; if it was not
    // found, even its key raises.
    if (m_fresh.row == row) {
        if (!m_fresh.found)
            throw m_connection->rowNotFound();
        return m_fresh.values[std::size_t(field)];
    }
    if (field == m_keyField)
        return QVariant(key(row));
    const Column &column = windowColumn(row, field);
    const std::size_t at = std::size_t(row - m_window.start);
    if (!column.found[at])
        throw m_connection->rowNotFound();
    return column.values[at];
}

// Returns the block's values of one field, reading them on first use. The reference holds only
// until the block is replaced, by a row outside it, by append or by forget.
const RowStore::Column &RowStore::windowColumn(qsizetype row, int field)
{
    if (row < m_window.start || row >= m_window.start + m_window.count) {
        m_window = Window();
        // Blocks start at multiples of WindowRows: with 5100 rows, row 5000 gives 5000 - 904 =
        // 4096 and a count of 1004. Scanning backwards therefore uses the same blocks as scanning
        // forwards.
        m_window.start = row - row % WindowRows;
        m_window.count = std::min(WindowRows, size() - m_window.start);
        m_window.columns.resize(m_fields.size());
    }
    // A block has at least one row, so an empty vector can only mean that this field has not been
    // read yet.
    if (!m_window.columns[std::size_t(field)].values.empty())
        return m_window.columns[std::size_t(field)];

    const auto first = m_keys.begin() + m_window.start;
    const auto last = first + m_window.count;
    // Looks for a neighbour that is not greater than the one before it; finding none means the
    // keys strictly ascend, which both the range and the merge below rely on.
    const bool ascending = std::adjacent_find(first, last, std::greater_equal<qint64>()) == last;
    const QString key = quotedField(m_keyField);
    QString where;
    // A range is used only while it spans fewer than four times as many keys as wanted. Keys 10,
    // 12, 19 span 9, less than 12, and give BETWEEN 10 AND 19; keys 10, 20, 90 span 80 and are
    // listed one by one.
    if (ascending && *(last - 1) - *first < 4 * m_window.count) {
        where = QStringLiteral("BETWEEN %1 AND %2").arg(*first).arg(*(last - 1));
    } else {
        QStringList list;
        list.reserve(m_window.count);
        for (auto it = first; it != last; ++it)
            list << QString::number(*it);
        where = QStringLiteral("IN (%1)").arg(list.join(QLatin1Char(',')));
    }
    Rows query = m_connection->run(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 %4 ORDER BY %1")
                                       .arg(key, quotedField(field), quotedName(m_table), where));
    // Filled aside and kept only when every step succeeded: a read that failed half-way (a
    // damaged page) must fail again when retried, not show the rows it did not reach as deleted.
    Column column;
    column.values.assign(std::size_t(m_window.count), QVariant());
    column.found.assign(std::size_t(m_window.count), false);
    // Both sides ascend, so one pass pairs them. For keys 10, 12, 19 and rows 10, 11, 19, row 11
    // is skipped as not part of the source, and 12 stays marked as not found, which stored reports
    // as a missing row.
    if (ascending) {
        std::size_t at = 0;
        while (query.next()) {
            const qint64 k = query.value(0).toLongLong();
            while (at < column.values.size() && *(first + qsizetype(at)) < k)
                ++at;
            if (at < column.values.size() && *(first + qsizetype(at)) == k) {
                column.values[at] = query.value(1);
                column.found[at] = true;
            }
        }
    } else {
        // The keys follow the source's own order here while the rows arrive sorted by key, so each
        // key's place in the block is looked up.
        QHash<qint64, std::size_t> places;
        for (auto it = first; it != last; ++it)
            places.insert(*it, std::size_t(it - first));
        while (query.next()) {
            const auto it = places.constFind(query.value(0).toLongLong());
            if (it != places.constEnd()) {
                column.values[*it] = query.value(1);
                column.found[*it] = true;
            }
        }
    }
    Column &kept = m_window.columns[std::size_t(field)];
    kept = std::move(column);
    return kept;
}

void RowStore::reread(qsizetype row)
{
    if (!isKeyed())
        return;
    QStringList names;
    for (int i = 0; i < int(m_fields.size()); ++i)
        names << quotedField(i);
    Rows query = m_connection->run(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
            .arg(names.join(QLatin1String(", ")), quotedName(m_table), quotedField(m_keyField))
            .arg(key(row)));
    // Kept only once read: a failed read leaves no row that would later pass for deleted.
    FreshRow fresh;
    fresh.row = row;
    fresh.found = query.next();
    fresh.values.resize(m_fields.size());
    if (fresh.found) {
        for (int i = 0; i < int(m_fields.size()); ++i)
            fresh.values[std::size_t(i)] = query.value(i);
    }
    m_fresh = std::move(fresh);
    // The missing row stays in m_fresh on purpose: it makes later reads of this row raise instead
    // of showing old values from the block.
    if (!m_fresh.found)
        return;
    // Keep a block that holds the row in step with what was just read.
    if (row >= m_window.start && row < m_window.start + m_window.count) {
        const std::size_t at = std::size_t(row - m_window.start);
        // m_fresh remembers one row only. Once another row is reread, this one is served from the
        // block again and must not fall back to its older values. Fields not read yet are left to
        // be fetched when needed.
        for (std::size_t i = 0; i < m_window.columns.size(); ++i) {
            if (!m_window.columns[i].values.empty())
                m_window.columns[i].values[at] = m_fresh.values[i];
        }
    }
}

// The new row comes last, whatever order or condition the source has. Earlier rows keep their
// positions, so m_fresh remains valid, but a block's count was cut to the old size and the block
// is dropped.
void RowStore::append(qint64 key)
{
    m_keys.push_back(key);
    m_window = Window();
}

// Drops values only. The keys stay, so positions and the row count do not change, and the next
// read goes to the database.
void RowStore::forget()
{
    m_window = Window();
    m_fresh = FreshRow();
}

} // namespace tw::dao
