#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tw {

// The CodeBlocks editor's decisions about the current row, taken from values alone: the
// dialog reads its data control and boxes, asks here, and does what the answer says.

// A message box to show; an empty title means the application's title.
struct EditorMessage
{
    QString text;
    int style = 0;
    QString title;

    friend bool operator==(const EditorMessage &, const EditorMessage &) = default;
};

// The answer to the data control's validation of the current row.
struct BlockValidation
{
    std::optional<EditorMessage> message; // shown before anything else
    bool focusDescription = false;        // the focus goes into the Description box
    int action = 0;                       // the pending action as the handler leaves it
    bool keepOpen = false;                // the next close request is refused
    bool newRecord = false;               // the next repositioning stamps env on the new row

    friend bool operator==(const BlockValidation &, const BlockValidation &) = default;
};

// A row being edited or added needs a description: Null or "" (blanks will do) shows
// "Description missing!", cancels `action` and keeps the dialog open. An add-new that stands
// afterwards marks the coming row as new. While Cancel Editing runs nothing is checked or
// changed.
BlockValidation validateBlock(bool cancellingEdit, int editMode, int action,
                              const Variant &description);

// The env that every row added in the editor gets, so that the editor and the Insert Code list
// show it.
inline constexpr std::int16_t kListedEnv = 1;

// Whether the row that just became current is stamped with kListedEnv.
bool stampsNewRow(bool cancellingEdit, bool newRecord);

// What Cancel Editing does in an edit state.
enum class CancelEditing {
    Nothing,        // browsing: no edit to throw away
    ReloadControls, // an existing row: the boxes show the stored row again
    LeaveNewRow     // a new row: moving to the last row drops it
};
CancelEditing cancelEditing(int editMode);

} // namespace tw
