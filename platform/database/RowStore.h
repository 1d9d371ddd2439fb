#pragma once

#include "platform/database/ColumnKind.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace tw::dao {

class Connection;
struct RecordSourceShape;

struct FieldInfo
{
    QString name;
    ColumnKind kind = ColumnKind::Any;
};

// The rows of one run of a record source. When the source selects fields of one table that has
// a counter key, only the keys are kept, in the source's order, and values are read by key when
// asked for: a block of rows at a time for a scan, one whole row fresh from the file for the row
// that is about to be shown or edited. Memory then grows with the keys only, and a move costs
// the same whatever the number of rows. Any other source is read whole and cannot be written.
class RowStore
{
public:
    RowStore(std::shared_ptr<Connection> connection, const QString &sql);

    qsizetype size() const noexcept;
    const std::vector<FieldInfo> &fields() const noexcept { return m_fields; }
    // Index of the field named `name` (without regard to case), or -1.
    int fieldIndex(const QString &name) const noexcept;

    bool isKeyed() const noexcept { return m_keyField >= 0; }
    const QString &table() const noexcept { return m_table; }
    int keyField() const noexcept { return m_keyField; }
    qint64 key(qsizetype row) const { return m_keys.at(std::size_t(row)); }

    // The value of a field of a row; raises 3167 when the row has been deleted meanwhile, 3049
    // when the file has lost it to damage.
    Variant value(qsizetype row, int field);
    // The same value as the database gave it, before it is read as a Variant.
    QVariant stored(qsizetype row, int field);
    // Reads the whole row again from the file: what other connections wrote is seen.
    void reread(qsizetype row);
    // A row added through this store's connection joins the end of the rows.
    void append(qint64 key);
    // Drops every value read so far; the next reads go to the file.
    void forget();

private:
    struct Column
    {
        std::vector<QVariant> values;
        std::vector<bool> found;
    };
    struct Window
    {
        qsizetype start = -1;
        qsizetype count = 0;
        std::vector<Column> columns; // empty Column: not read yet
    };
    struct FreshRow
    {
        qsizetype row = -1;
        bool found = false;
        std::vector<QVariant> values;
    };

    void openKeyed(const QString &sql, const RecordSourceShape &shape);
    void openSnapshot(const QString &sql);
    const Column &windowColumn(qsizetype row, int field);
    QString quotedField(int field) const;

    std::shared_ptr<Connection> m_connection;
    std::vector<FieldInfo> m_fields;
    QString m_table;
    int m_keyField = -1;
    std::vector<qint64> m_keys;
    std::vector<std::vector<QVariant>> m_snapshot;
    Window m_window;
    FreshRow m_fresh;
};

} // namespace tw::dao
