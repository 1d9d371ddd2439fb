#pragma once

namespace tw::dao {

// The action codes that a data control's validation event receives. Setting the code to
// Cancel in the handler cancels the action.
namespace DataAction {
inline constexpr int Cancel = 0;
inline constexpr int MoveFirst = 1;
inline constexpr int MovePrevious = 2;
inline constexpr int MoveNext = 3;
inline constexpr int MoveLast = 4;
inline constexpr int AddNew = 5;
inline constexpr int Update = 6;
inline constexpr int Delete = 7;
inline constexpr int Find = 8;
inline constexpr int Bookmark = 9;
inline constexpr int Close = 10;
inline constexpr int Unload = 11;
} // namespace DataAction

// Edit states of a recordset and of a data control.
namespace EditMode {
inline constexpr int None = 0;       // no edit
inline constexpr int InProgress = 1; // the current row is being edited
inline constexpr int Add = 2;        // a new row is being added
} // namespace EditMode

} // namespace tw::dao
