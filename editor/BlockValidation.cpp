/*
 * Decides from plain values what the editor does with its current row, without touching a control
 * or the database. The newRecord answer of validateBlock is remembered by the form and later
 * passed to stampsNewRow.
 */
#include "editor/BlockValidation.h"

#include "lib/NullDefault.h"
#include "platform/database/DataAction.h"
#include "platform/runtime/MessageBox.h"

namespace tw {

BlockValidation validateBlock(bool cancellingEdit, int editMode, int action,
                              const Variant &description)
{
    BlockValidation result;
    // Copied before the early return, so that during Cancel Editing the caller gets its pending
    // action back unchanged.
    result.action = action;
    if (cancellingEdit)
        return result;
    if (editMode == dao::EditMode::InProgress || editMode == dao::EditMode::Add) {
        // Only the empty text is refused: a description of blanks is one.
        if (NullDefault(description, Variant(QString())).toText().isEmpty()) {
            result.message = EditorMessage{QStringLiteral("Description missing!"),
                                           MsgStyle::Exclamation, productTitle()};
            result.focusDescription = true;
            result.action = dao::DataAction::Cancel;
            result.keepOpen = true;
        }
    }
    // Tests the resulting action, not the parameter: an AddNew refused for an empty description
    // has become Cancel by now and marks no new row.
    result.newRecord = result.action == dao::DataAction::AddNew;
    return result;
}

bool stampsNewRow(bool cancellingEdit, bool newRecord)
{
    return !cancellingEdit && newRecord;
}

CancelEditing cancelEditing(int editMode)
{
    switch (editMode) {
    case dao::EditMode::InProgress:
        return CancelEditing::ReloadControls;
    case dao::EditMode::Add:
        return CancelEditing::LeaveNewRow;
    default:
        return CancelEditing::Nothing;
    }
}

} // namespace tw
