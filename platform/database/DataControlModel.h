#pragma once

#include "platform/database/DataAction.h"
#include "platform/database/RecordsetObserver.h"
#include "platform/runtime/PlatformError.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tw::dao {

class DataBinding;
class Database;
class Recordset;

// What a data control does, without its widget: it opens its own connection to a database file,
// runs a record source, keeps a current row, shows that row in the bound controls and writes
// what the user changed back into the row before another row becomes current or the control
// closes, each write committed at once.
//
// Events: validation (action code and save flag; setting the action to DataAction::Cancel
// cancels) before the current row is left or the control closes; repositioning after a row,
// a new blank one included, has become current.
class DataControlModel : private RecordsetObserver
{
public:
    using ValidateHandler = std::function<void(int &action, bool &save)>;
    using RepositionHandler = std::function<void()>;

    // Moving on from the last row: stay on it, go past it (no current row), or add a new row.
    enum class EofAction { MoveLast = 0, Eof = 1, AddNew = 2 };
    // Moving back from the first row: stay on it, or go before it (no current row).
    enum class BofAction { MoveFirst = 0, Bof = 1 };

    DataControlModel() = default;
    virtual ~DataControlModel(); // lets the file go; values not saved by then are dropped
    DataControlModel(const DataControlModel &) = delete;
    DataControlModel &operator=(const DataControlModel &) = delete;

    const QString &databaseName() const noexcept { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    const QString &recordSource() const noexcept { return m_recordSource; }
    void setRecordSource(const QString &source) { m_recordSource = source; }
    EofAction eofAction() const noexcept { return m_eofAction; }
    void setEofAction(EofAction action) noexcept { m_eofAction = action; }
    BofAction bofAction() const noexcept { return m_bofAction; }
    void setBofAction(BofAction action) noexcept { m_bofAction = action; }

    void onValidate(ValidateHandler handler) { m_onValidate = std::move(handler); }
    void onReposition(RepositionHandler handler) { m_onReposition = std::move(handler); }

    // Opens the file (unless it is open already), runs the record source and makes the first
    // row current. Values not saved are dropped. With no rows and "add new" at the end, a new
    // blank row is added (validation with AddNew first).
    void refresh();
    // The rows; moves made on it by code are validated and shown too, and drop the values not
    // saved in the row they leave. Empty before the first refresh and after closing.
    std::shared_ptr<Recordset> recordset() const noexcept { return m_recordset; }
    std::shared_ptr<Database> database() const noexcept { return m_database; }
    bool isOpen() const noexcept { return m_recordset != nullptr; }

    // EditMode::None, InProgress (a bound value or a field of the row was changed) or Add.
    int editMode() const;

    // Shows the current row again, as the file now holds it; what the user typed is dropped.
    void updateControls();
    // Saves the changed bound values into the current row, with no validation event; a new row
    // is added to the table and stays current.
    void updateRecord();
    // Before a save that failed with `error` is tried again: a row that another user changed
    // (3197) is read again and shown, dropping what was typed, so that the retry does not fail
    // on the same stale read. True when it was read again; other errors need nothing here.
    bool recoverFrom(const PlatformError &error);

    // The control's navigation buttons. False when the validation handler cancelled the move.
    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();

    // Validates the current row for `action` and, when the save flag is left set, saves it.
    // False when the handler cancelled. For a dialog that must know before it decides to close.
    bool validateCurrent(int action);
    // Validates and saves the current row, then lets the file go. False (and still open) when
    // the handler cancelled.
    bool close(int action = DataAction::Unload);
    // Lets the file go without validating; values not saved are dropped.
    void release() noexcept;

    // Controls bound to this data control; each must be unbound before it goes.
    void bind(DataBinding &binding);
    void unbind(DataBinding &binding);
    // Shows the current row in every bound control, after field names were set at run time.
    void showBoundValues();

private:
    bool recordsetAboutToMove(int action) override;
    void recordsetMoved() override;

    Recordset &openRecordset() const;
    bool hasCurrentRow() const;
    bool valuesChanged() const;
    bool raiseValidate(int &action);
    void saveValues();
    bool navigate(int requested);
    void arrive();
    void startNewRow();

    QString m_databaseName;
    QString m_recordSource;
    EofAction m_eofAction = EofAction::MoveLast;
    BofAction m_bofAction = BofAction::MoveFirst;
    ValidateHandler m_onValidate;
    RepositionHandler m_onReposition;
    std::shared_ptr<Database> m_database;
    std::shared_ptr<Recordset> m_recordset;
    std::vector<DataBinding *> m_bindings;
};

} // namespace tw::dao
