/*
 * Keeps a current row over a RowStore and collects the values written into it until they are saved
 * by one UPDATE or INSERT. A first write starts an edit and fills m_pending; Update turns what is
 * pending into SQL, and CancelUpdate empties it. Moves by code go through moveTo, which saves the
 * pending row or, with an observer, lets the observer decide and then drops the values. The store,
 * the connection and the pending vectors are shared by all of this, and Close releases them in a
 * fixed order after a last save.
 */
#include "platform/database/Recordset.h"

#include "platform/database/Connection.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/DataAction.h"
#include "platform/database/RecordsetObserver.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace tw::dao {

Recordset::Recordset(std::shared_ptr<Connection> connection, const QString &source)
    : m_connection(std::move(connection)), m_store(std::make_unique<RowStore>(m_connection, source))
{}

Recordset::~Recordset() = default;

// Close resets m_store, so whatever reaches the rows through here raises "object closed"
// afterwards instead of using a null pointer.
RowStore &Recordset::store() const
{
    if (!m_store)
        throw objectClosed();
    return *m_store;
}

int Recordset::fieldOf(const QString &name) const
{
    const int field = store().fieldIndex(name);
    if (field < 0)
        throw itemNotFound(name);
    return field;
}

bool Recordset::hasCurrentRow() const
{
    return m_position >= 0 && m_position < store().size();
}

std::int32_t Recordset::RecordCount() const
{
    return std::int32_t(store().size());
}

bool Recordset::Eof() const
{
    return m_position >= store().size();
}

// An empty recordset is at both ends at once: m_position starts at 0, which equals the size, and
// the size test makes this true as well.
bool Recordset::Bof() const
{
    return m_position < 0 || store().size() == 0;
}

void Recordset::MoveFirst()
{
    if (store().size() == 0)
        throw noCurrentRecord();
    moveTo(0, DataAction::MoveFirst);
}

void Recordset::MoveLast()
{
    if (store().size() == 0)
        throw noCurrentRecord();
    moveTo(store().size() - 1, DataAction::MoveLast);
}

// Leaving the last row is allowed and leads to the place after it: with 3 rows, position 2 becomes
// 3 and Eof is true. Only a further call raises.
void Recordset::MoveNext()
{
    if (Eof())
        throw noCurrentRecord();
    moveTo(m_position + 1, DataAction::MoveNext);
}

void Recordset::MovePrevious()
{
    if (Bof())
        throw noCurrentRecord();
    moveTo(m_position - 1, DataAction::MovePrevious);
}

std::int32_t Recordset::AbsolutePosition() const
{
    return hasCurrentRow() ? std::int32_t(m_position) : -1;
}

void Recordset::setAbsolutePosition(std::int32_t position)
{
    if (position < 0 || position >= store().size())
        throw invalidArgument();
    moveTo(position, DataAction::Bookmark);
}

// Both ends are accepted, so with 3 rows the range is -1 to 3, unlike setAbsolutePosition, which
// takes 0 to 2.
void Recordset::placeAt(std::int32_t position)
{
    if (position < -1 || position > store().size())
        throw invalidArgument();
    CancelUpdate();
    m_position = position;
}

// The position changes last, so a save that raises leaves the recordset on the same row with its
// values still pending. A move refused by the observer returns without an error; the caller sees
// it only by the unchanged position.
void Recordset::moveTo(qsizetype position, int action)
{
    if (m_observer) {
        if (!m_observer->recordsetAboutToMove(action))
            return;
        CancelUpdate();
    } else if (m_editMode != EditMode::None) {
        Update(); // a row that cannot be saved is not left
    }
    m_position = position;
    if (m_observer)
        m_observer->recordsetMoved();
}

Variant Recordset::Collect(const QString &name)
{
    const int field = fieldOf(name);
    // A pending value wins over the stored one and goes through the same conversion, so that code
    // reads back what it has just written before it is saved.
    if (m_editMode != EditMode::None && m_pending[std::size_t(field)])
        return readValue(*m_pending[std::size_t(field)], store().fields()[std::size_t(field)].kind);
    // The row being added is not in the store yet, and m_position still points at the row that was
    // current before AddNew; reading on would return that row's value.
    if (m_editMode == EditMode::Add)
        return Variant::null();
    if (!hasCurrentRow())
        throw noCurrentRecord();
    return store().value(m_position, field);
}

void Recordset::setCollect(const QString &name, const Variant &value)
{
    const int field = fieldOf(name);
    if (!isUpdatable())
        throw m_connection && m_connection->isReadOnly() ? readOnlyDatabase(m_connection->name())
                                                         : notUpdatable();
    const FieldInfo &info = store().fields()[std::size_t(field)];
    // Only a row being added takes a key: a saved row keeps the one it has.
    if (field == store().keyField() && m_editMode != EditMode::Add)
        throw keyNotUpdatable(info.name);
    // The value is converted and checked before an edit begins, so a refused value neither starts
    // an edit nor replaces what is already pending.
    QVariant stored = storedValue(value, info.kind, info.name);
    try {
        stored = m_connection->bindable(stored, info.kind, info.name);
    } catch (const PlatformError &error) {
        // A text the database cannot hold: the field alone leaves the user to guess which row.
        if (error.number() != DbErr::ConversionError || m_editMode == EditMode::Add ||
            !hasCurrentRow())
            throw;
        const RowStore &rows = store();
        throw PlatformError(error.number(),
                            QStringLiteral("%1 It is the row whose '%2' is %3 in '%4'.")
                                .arg(error.description(),
                                     rows.fields()[std::size_t(rows.keyField())].name)
                                .arg(rows.key(m_position))
                                .arg(rows.table()));
    }
    if (m_editMode == EditMode::None)
        Edit();
    // Only the first write to a field notes the old value. Writing 'B' and then 'C' over 'A' keeps
    // 'A', which is what the row must still hold when it is saved.
    if (m_editMode == EditMode::InProgress && !m_asRead[std::size_t(field)]) {
        try {
            m_asRead[std::size_t(field)] = store().stored(m_position, field);
        } catch (const PlatformError &error) {
            if (error.number() != DbErr::RecordDeleted)
                throw;
            // Deleted meanwhile: the save finds no row and says so.
        }
    }
    m_pending[std::size_t(field)] = std::move(stored);
}

Field Recordset::Fields(const QString &name)
{
    return Field(*this, store().fields()[std::size_t(fieldOf(name))].name);
}

bool Recordset::isUpdatable() const
{
    return store().isKeyed() && !m_connection->isReadOnly();
}

// Calling this during an edit or an addition changes nothing, so the values already pending
// survive.
void Recordset::Edit()
{
    if (!isUpdatable())
        throw m_connection->isReadOnly() ? readOnlyDatabase(m_connection->name()) : notUpdatable();
    if (m_editMode != EditMode::None)
        return;
    if (!hasCurrentRow())
        throw noCurrentRecord();
    m_editMode = EditMode::InProgress;
    m_pending.assign(store().fields().size(), std::nullopt);
    m_asRead.assign(store().fields().size(), std::nullopt);
}

// The pending values have room for one row only, so an unfinished edit is saved before the vector
// is reused. The current position stays where it is.
void Recordset::AddNew()
{
    if (!isUpdatable())
        throw m_connection->isReadOnly() ? readOnlyDatabase(m_connection->name()) : notUpdatable();
    if (m_editMode != EditMode::None)
        Update();
    m_editMode = EditMode::Add;
    m_pending.assign(store().fields().size(), std::nullopt);
}

// An edit that was begun but not written to has none. A field set to Null does count, since its
// optional holds a value.
bool Recordset::hasPendingValues() const noexcept
{
    if (m_editMode == EditMode::None)
        return false;
    for (const auto &value : m_pending) {
        if (value)
            return true;
    }
    return false;
}

// If the save raises, CancelUpdate is not reached: the edit stays open with its values, to be
// corrected and saved again or cancelled.
void Recordset::Update()
{
    store();
    if (m_editMode == EditMode::None)
        throw updateWithoutEdit();
    if (m_editMode == EditMode::Add)
        insertRow();
    else
        updateRow();
    CancelUpdate();
}

void Recordset::CancelUpdate() noexcept
{
    m_editMode = EditMode::None;
    m_pending.clear();
    m_asRead.clear();
}

// Only the fields written here are set, so that what another connection saved in the other
// fields of the row stays; and only while those fields still hold what was read here, so that
// a save never undoes what another connection saved in them since.
void Recordset::updateRow()
{
    RowStore &rows = store();
    QStringList assignments;
    QVariantList values;
    QStringList unchanged;
    QVariantList asRead;
    // For one changed field the statement has the form UPDATE t SET a = ? WHERE id = ? AND (a is
    // still what was read). A field whose old value could not be noted, because the row was gone,
    // adds no condition.
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i]) {
            const QString name = quotedName(rows.fields()[i].name);
            assignments << name + QLatin1String(" = ?");
            values << *m_pending[i];
            if (m_asRead.size() > i && m_asRead[i]) {
                unchanged << m_connection->sameValue(name);
                asRead << *m_asRead[i];
            }
        }
    }
    // An edit without any written value succeeds without touching the database.
    if (assignments.isEmpty())
        return;
    const QString key = quotedName(rows.fields()[std::size_t(rows.keyField())].name);
    QStringList conditions{key + QLatin1String(" = ?")};
    conditions << unchanged;
    // The texts go in with a single arg call, so a percent sign and digit inside a name are not
    // taken for another place marker.
    QSqlQuery query = m_connection->prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                                .arg(quotedName(rows.table()),
                                                     assignments.join(QLatin1String(", ")),
                                                     conditions.join(QLatin1String(" AND "))));
    // Placeholders are filled by position, so the order must follow the text: new values, then the
    // key, then the old values.
    for (const QVariant &value : values)
        query.addBindValue(value);
    query.addBindValue(rows.key(m_position));
    for (const QVariant &value : asRead)
        query.addBindValue(value);
    m_connection->write(query);
    // No row matched, either because it is gone or because a field no longer holds its old value.
    // Counting by the key alone tells the two apart, so that the right error is raised.
    if (query.numRowsAffected() == 0) {
        Rows still = m_connection->run(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3")
                                           .arg(quotedName(rows.table()), key)
                                           .arg(rows.key(m_position)));
        if (!unchanged.isEmpty() && still.next() && still.value(0).toLongLong() > 0)
            throw rowChangedByOthers(m_connection->name(), rows.table(),
                                     rows.fields()[std::size_t(rows.keyField())].name,
                                     rows.key(m_position));
        throw m_connection->rowNotFound();
    }
    // The saved row is read again when next asked for: a read that fails now (another writer's
    // lock) must not report a write that has been committed as failed.
    rows.forget();
}

// Remembers which fields the statement was prepared for, so that insertRow can tell whether it
// fits the next row.
struct Recordset::PreparedInsert
{
    // A constructor of its own: clang does not build an aggregate from parentheses.
    PreparedInsert(std::vector<std::size_t> set, QSqlQuery prepared)
        : fields(std::move(set)), query(std::move(prepared))
    {}

    std::vector<std::size_t> fields; // the fields it sets, by position
    QSqlQuery query;
};

void Recordset::insertRow()
{
    RowStore &rows = store();
    const auto keyField = std::size_t(rows.keyField());
    // A key set to Null counts as not given; it is then left out of the INSERT and the database
    // assigns one.
    const bool keyGiven = m_pending[keyField] && !m_pending[keyField]->isNull();
    // Must come before the INSERT, or the counter could assign a key that an earlier row was
    // given. After rows given 7 and 12, the counter is first moved past 12.
    if (!keyGiven)
        moveCounterPastGivenKeys();
    std::vector<std::size_t> fields;
    for (std::size_t i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i] && (i != keyField || keyGiven))
            fields.push_back(i);
    }
    // The statement is prepared anew only when the set of fields differs from the last row's;
    // otherwise new values are bound to the old one.
    if (!m_insert || m_insert->fields != fields) {
        QStringList names;
        for (const std::size_t i : fields)
            names << rows.fields()[i].name;
        const QString sql =
            m_connection->insertSql(rows.table(), names, rows.fields()[keyField].name);
        m_insert = std::make_unique<PreparedInsert>(fields, m_connection->prepare(sql));
    }
    QSqlQuery &query = m_insert->query;
    for (std::size_t i = 0; i < fields.size(); ++i)
        query.bindValue(int(i), *m_pending[fields[i]]);
    m_connection->write(query);
    const qint64 key = m_connection->insertedKey(query);
    rows.append(key);
    // Frees the statement's result but keeps it prepared for the next row, so the new key has to
    // be read before this.
    query.finish();
    if (keyGiven)
        m_givenKeyAbove = std::max(m_givenKeyAbove, key);
}

// Done once for a run of rows given keys, not per row.
void Recordset::moveCounterPastGivenKeys()
{
    // Zero means that no given key is waiting. The value cannot drop below zero, because it is
    // raised by max from 0.
    if (m_givenKeyAbove <= 0)
        return;
    const qint64 key = m_givenKeyAbove;
    m_givenKeyAbove = 0;
    RowStore &rows = store();
    m_connection->moveCounterPast(rows.table(), rows.fields()[std::size_t(rows.keyField())].name,
                                  key);
}

void Recordset::rereadCurrent()
{
    if (hasCurrentRow())
        store().reread(m_position);
}

// A save that raises here leaves the recordset open. With an observer the pending values are
// dropped, as they are on a move.
void Recordset::Close()
{
    if (!m_store)
        return;
    if (!m_observer && m_editMode != EditMode::None)
        Update();
    CancelUpdate();
    // Needs the store for the table and key names and the connection for the SQL, so it runs
    // before either is released; the prepared INSERT then goes before its connection.
    moveCounterPastGivenKeys();
    m_insert.reset();
    m_store.reset();
    m_connection.reset();
    m_observer = nullptr;
}

} // namespace tw::dao
