#include "platform/database/DataControlModel.h"

#include "platform/database/DBEngine.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/DataBinding.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/ErrorPrompt.h"

#include <algorithm>

namespace tw::dao {

DataControlModel::~DataControlModel()
{
    release();
}

Recordset &DataControlModel::openRecordset() const
{
    if (!m_recordset)
        throw objectClosed();
    return *m_recordset;
}

bool DataControlModel::hasCurrentRow() const
{
    return m_recordset &&
           (m_recordset->EditMode() == EditMode::Add || m_recordset->AbsolutePosition() >= 0);
}

bool DataControlModel::valuesChanged() const
{
    const bool typed = std::any_of(m_bindings.begin(), m_bindings.end(), [](const DataBinding *b) {
        return !b->dataField().isEmpty() && b->dataChanged();
    });
    return typed || (m_recordset && m_recordset->hasPendingValues());
}

int DataControlModel::editMode() const
{
    if (!m_recordset)
        return EditMode::None;
    if (m_recordset->EditMode() == EditMode::Add)
        return EditMode::Add;
    if (m_recordset->EditMode() == EditMode::InProgress || valuesChanged())
        return EditMode::InProgress;
    return EditMode::None;
}

void DataControlModel::refresh()
{
    if (m_recordset) {
        m_recordset->setObserver(nullptr);
        m_recordset->CancelUpdate();
        ignoringErrors([&] { m_recordset->Close(); });
        m_recordset.reset();
    }
    if (!m_database || !m_database->isOpen() || m_database->Name() != m_databaseName) {
        if (m_database)
            m_database->Close();
        m_database.reset();
        m_database = DBEngine::Workspaces(0).OpenDatabase(m_databaseName);
    }
    std::shared_ptr<Recordset> recordset = m_database->OpenRecordset(m_recordSource);
    recordset->setObserver(this);
    m_recordset = std::move(recordset);
    if (m_recordset->RecordCount() > 0) {
        m_recordset->placeAt(0);
        arrive();
        return;
    }
    if (m_eofAction == EofAction::AddNew) {
        int action = DataAction::AddNew;
        raiseValidate(action);
        if (action != DataAction::Cancel) {
            startNewRow();
            return;
        }
    }
    showBoundValues();
}

bool DataControlModel::raiseValidate(int &action)
{
    bool save = hasCurrentRow() && valuesChanged();
    if (m_onValidate)
        m_onValidate(action, save);
    return save;
}

bool DataControlModel::validateCurrent(int action)
{
    if (!m_recordset)
        return true;
    const bool save = raiseValidate(action);
    if (action == DataAction::Cancel)
        return false;
    if (save)
        saveValues();
    else
        m_recordset->CancelUpdate(); // a new row that is not saved is dropped
    return true;
}

// Writes the changed bound values and the values set through the recordset in one statement,
// committed before anything else happens. On failure the row in the file stays as it was and
// the values stay pending, so that the user can correct them and try again.
void DataControlModel::saveValues()
{
    Recordset &rs = openRecordset();
    const bool adding = rs.EditMode() == EditMode::Add;
    for (DataBinding *binding : m_bindings) {
        const QString field = binding->dataField();
        if (!field.isEmpty() && binding->dataChanged())
            rs.setCollect(field, binding->boundValue());
    }
    if (rs.EditMode() != EditMode::None)
        rs.Update();
    if (adding) {
        rs.placeAt(rs.RecordCount() - 1);
        rs.rereadCurrent();
    }
    showBoundValues();
}

void DataControlModel::updateControls()
{
    Recordset &rs = openRecordset();
    if (rs.EditMode() == EditMode::InProgress)
        rs.CancelUpdate();
    if (rs.EditMode() != EditMode::Add)
        rs.rereadCurrent();
    showBoundValues();
}

void DataControlModel::updateRecord()
{
    if (!hasCurrentRow())
        throw noCurrentRecord();
    saveValues();
}

bool DataControlModel::recoverFrom(const PlatformError &error)
{
    if (error.number() != DbErr::WriteConflict || !m_recordset)
        return false;
    updateControls();
    return true;
}

bool DataControlModel::moveFirst()
{
    return navigate(DataAction::MoveFirst);
}

bool DataControlModel::movePrevious()
{
    return navigate(DataAction::MovePrevious);
}

bool DataControlModel::moveNext()
{
    return navigate(DataAction::MoveNext);
}

bool DataControlModel::moveLast()
{
    return navigate(DataAction::MoveLast);
}

bool DataControlModel::navigate(int requested)
{
    Recordset &rs = openRecordset();
    const bool onNewRow = rs.EditMode() == EditMode::Add;
    const qsizetype countBefore = rs.RecordCount();
    const qsizetype position = rs.AbsolutePosition(); // while adding: the row current before
    const bool atEnd = onNewRow || countBefore == 0 || rs.Eof() || position == countBefore - 1;
    const int action =
        requested == DataAction::MoveNext && atEnd && m_eofAction == EofAction::AddNew
            ? DataAction::AddNew
            : requested;
    const bool wasEof = rs.Eof();
    if (!validateCurrent(action))
        return false;
    if (action == DataAction::AddNew) {
        startNewRow();
        return true;
    }

    const qsizetype count = rs.RecordCount();
    qsizetype target = 0;
    switch (requested) {
    case DataAction::MoveFirst:
        target = 0;
        break;
    case DataAction::MoveLast:
        target = count - 1;
        break;
    case DataAction::MoveNext:
        if (onNewRow)
            target = count - 1;
        else if (wasEof)
            target = m_eofAction == EofAction::MoveLast ? count - 1 : count;
        else if (position + 1 < count)
            target = position + 1;
        else
            target = m_eofAction == EofAction::MoveLast ? count - 1 : count;
        break;
    case DataAction::MovePrevious:
        if (onNewRow)
            target = countBefore - 1;
        else if (wasEof)
            target = count - 1;
        else if (position > 0)
            target = position - 1;
        else
            target = m_bofAction == BofAction::MoveFirst ? 0 : -1;
        break;
    default:
        break;
    }
    if (target >= 0 && target < count) {
        rs.placeAt(std::int32_t(target));
        arrive();
    } else {
        rs.placeAt(target < 0 && count > 0 ? -1 : std::int32_t(count));
        showBoundValues();
    }
    return true;
}

// A row has become current: show it as the file holds it now, then tell the dialog.
void DataControlModel::arrive()
{
    openRecordset().rereadCurrent();
    showBoundValues();
    if (m_onReposition)
        m_onReposition();
}

void DataControlModel::startNewRow()
{
    openRecordset().AddNew();
    showBoundValues();
    if (m_onReposition)
        m_onReposition();
}

void DataControlModel::showBoundValues()
{
    if (!m_recordset)
        return;
    const bool current = hasCurrentRow();
    for (DataBinding *binding : m_bindings) {
        const QString field = binding->dataField();
        if (field.isEmpty())
            continue;
        if (current) {
            binding->showValue(m_recordset->Collect(field));
        } else {
            m_recordset->Fields(field); // an unknown field is an error with or without a row
            binding->showValue(Variant::null());
        }
    }
}

bool DataControlModel::recordsetAboutToMove(int action)
{
    raiseValidate(action);
    return action != DataAction::Cancel;
}

void DataControlModel::recordsetMoved()
{
    if (openRecordset().AbsolutePosition() >= 0)
        arrive();
    else
        showBoundValues();
}

bool DataControlModel::close(int action)
{
    if (m_recordset && !validateCurrent(action))
        return false;
    release();
    return true;
}

void DataControlModel::release() noexcept
{
    if (m_recordset) {
        m_recordset->setObserver(nullptr);
        m_recordset->CancelUpdate();
        ignoringErrors([&] { m_recordset->Close(); });
        m_recordset.reset();
    }
    if (m_database) {
        m_database->Close();
        m_database.reset();
    }
}

void DataControlModel::bind(DataBinding &binding)
{
    if (std::find(m_bindings.begin(), m_bindings.end(), &binding) == m_bindings.end())
        m_bindings.push_back(&binding);
}

void DataControlModel::unbind(DataBinding &binding)
{
    std::erase(m_bindings, &binding);
}

} // namespace tw::dao
