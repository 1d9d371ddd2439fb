#pragma once

#include "platform/database/DataControlModel.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace tw {

namespace dao {
class DataBinding;
class Recordset;
} // namespace dao

// The data control of a dialog: its caption between the buttons that move to the first,
// previous, next and last row ( |< < caption > >| ), over a DataControlModel that opens its own
// connection to the database file. Text boxes and check boxes bound to it show the fields of
// the current row and have what the user changed written back when another row becomes
// current or the dialog unloads.
//
// The buttons' clicks run as events of the form (an error that no Error handler takes is
// reported as the runtime reports an unhandled error); the validation and repositioning handlers
// run inside whatever moved the row, so an error they raise reaches that caller.
//
// A dialog calls validateForUnload() first in its QueryUnload, so that a failed validation is
// known before the close request is decided, and release() in its Unload.
class DataControl final : public QWidget
{
    Q_OBJECT

public:
    using ValidateHandler = dao::DataControlModel::ValidateHandler; // (int &action, bool &save)
    using RepositionHandler = dao::DataControlModel::RepositionHandler;
    using EofAction = dao::DataControlModel::EofAction;
    using BofAction = dao::DataControlModel::BofAction;

    explicit DataControl(QWidget *parent = nullptr);
    ~DataControl() override; // lets the file go; values not saved are dropped

    QString Caption() const;
    void setCaption(const QString &caption);
    const QString &DatabaseName() const { return m_model.databaseName(); }
    void setDatabaseName(const QString &name) { m_model.setDatabaseName(name); }
    const QString &RecordSource() const { return m_model.recordSource(); }
    void setRecordSource(const QString &source) { m_model.setRecordSource(source); }
    EofAction eofAction() const { return m_model.eofAction(); }
    void setEofAction(EofAction action) { m_model.setEofAction(action); }
    BofAction bofAction() const { return m_model.bofAction(); }
    void setBofAction(BofAction action) { m_model.setBofAction(action); }

    // Opens the file (its own connection), runs the record source and shows the first row.
    void Refresh() { m_model.refresh(); }
    // The rows; empty before the first Refresh and after release().
    std::shared_ptr<dao::Recordset> Recordset() const { return m_model.recordset(); }
    // dao::EditMode: 0 no edit, 1 the current row is being edited, 2 a new row is being added.
    int EditMode() const { return m_model.editMode(); }
    // Saves the changed bound values into the current row, without a validation event.
    void UpdateRecord() { m_model.updateRecord(); }
    // Shows the current row again as the file holds it, dropping what the user typed.
    void UpdateControls() { m_model.updateControls(); }

    // What the four buttons do. False when the validation handler cancelled the move, or an
    // error that the error handler answered stopped it.
    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();

    // Events: validation before the current row is left, saved or the dialog unloads (set the
    // action to dao::DataAction::Cancel to cancel); repositioning after a row became current.
    void onValidate(ValidateHandler handler) { m_model.onValidate(std::move(handler)); }
    void onReposition(RepositionHandler handler) { m_model.onReposition(std::move(handler)); }
    // Error: a move or the unload's save failed (the row stays current with what was typed).
    // The handler answers whether to try again. Before a retry the row is recovered: a row that
    // another user changed is read again and shown, and the move then stops there, so that the
    // user sees the other's values. Without a handler the error reaches the caller.
    using ErrorHandler = std::function<void(const PlatformError &error, bool &retry)>;
    void onError(ErrorHandler handler) { m_onError = std::move(handler); }

    // Validates the current row for an unload and saves it unless the handler cancelled;
    // false then (the row stays current and unsaved). True when the control is not open.
    bool validateForUnload();
    // Lets the file go without validating; values not saved are dropped.
    void release() noexcept { m_model.release(); }
    bool isOpen() const { return m_model.isOpen(); }

    // Bound controls register themselves; after a field name changed at run time, Refresh or
    // showBoundValues() shows it.
    void bind(dao::DataBinding &binding) { m_model.bind(binding); }
    void unbind(dao::DataBinding &binding) { m_model.unbind(binding); }
    void showBoundValues() { m_model.showBoundValues(); }

    dao::DataControlModel &model() { return m_model; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *addButton(const QString &name, int glyph, bool (DataControl::*moveTo)());
    void layoutParts();
    // Runs a move (true when it happened) under the Error event.
    bool handlingErrors(const std::function<bool()> &move);

    dao::DataControlModel m_model;
    ErrorHandler m_onError;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QLabel *m_caption = nullptr;
};

} // namespace tw
