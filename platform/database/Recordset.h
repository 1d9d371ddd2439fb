#pragma once

#include "platform/database/Field.h"
#include "platform/database/RowStore.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tw::dao {

class RecordsetObserver;
class Connection;

// The rows of a record source on an open database, with a current row. Field names are found
// without regard to case; an empty field reads as Null. A value written with `setCollect` goes
// into the current row and is saved with it: by `Update`, or when the row is left or the
// recordset closed. Each save is committed at once. A row being added may be given its counter
// key (a copy keeps its keys): the counter then assigns keys above it, from the next row added
// here without one, or after Close. (EOF and BOF are spelled Eof and Bof: the C library owns the
// name EOF.)
class Recordset : public Object
{
public:
    Recordset(std::shared_ptr<Connection> connection, const QString &source);
    ~Recordset() override; // unsaved values are dropped

    // The number of rows, counted when the record source ran (rows added here included).
    std::int32_t RecordCount() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    bool Eof() const; // past the last row
    bool Bof() const; // before the first row

    Variant Collect(const QString &name);
    void setCollect(const QString &name, const Variant &value);
    Field Fields(const QString &name);

    // Closing twice, or a recordset whose database was closed, is harmless.
    void Close();
    bool isOpen() const noexcept { return m_store != nullptr; }

    // Editing as the engine offers it; setCollect starts an edit of the current row by itself.
    int EditMode() const noexcept { return m_editMode; }
    void Edit();
    void AddNew();
    void Update();
    void CancelUpdate() noexcept;
    // True when values were written into the current row and not saved yet.
    bool hasPendingValues() const noexcept;

    // The position of the current row from 0, or -1 when there is none; setting it makes that
    // row current (as a move, saving what is pending).
    std::int32_t AbsolutePosition() const;
    void setAbsolutePosition(std::int32_t position);

    // Makes `position` current (-1 or RecordCount() for none) without saving, validating or
    // telling the observer: for the data control, which has done all of that itself.
    void placeAt(std::int32_t position);

    bool isUpdatable() const;
    // Reads the current row again from the file, so that what other connections saved shows.
    void rereadCurrent();

    // A data control that validates and shows the rows that code moves to. With an observer,
    // a move by code drops the values pending in the row it leaves; the control saves rows.
    void setObserver(RecordsetObserver *observer) noexcept { m_observer = observer; }

private:
    RowStore &store() const;
    int fieldOf(const QString &name) const;
    bool hasCurrentRow() const;
    void moveTo(qsizetype position, int action);
    void insertRow();
    void updateRow();
    void moveCounterPastGivenKeys();

    std::shared_ptr<Connection> m_connection;
    std::unique_ptr<RowStore> m_store;
    qsizetype m_position = 0;
    int m_editMode = 0;
    std::vector<std::optional<QVariant>> m_pending; // per field: the value to save
    // Per field written in an edit: its value as this recordset had read it. The save goes
    // through only while the row still holds these, so that it never undoes another's save.
    std::vector<std::optional<QVariant>> m_asRead;
    RecordsetObserver *m_observer = nullptr;
    // The highest key given to a row added here that the counter has not been moved past yet.
    qint64 m_givenKeyAbove = 0;
    // The last INSERT, kept prepared: an import adds many rows with the same fields. Declared
    // after the connection so that it goes first.
    struct PreparedInsert;
    std::unique_ptr<PreparedInsert> m_insert;
};

} // namespace tw::dao
