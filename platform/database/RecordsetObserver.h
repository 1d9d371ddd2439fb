#pragma once

namespace tw::dao {

// Told about moves that code makes on a recordset, so that a data control bound to it can
// validate the row that is left and show the row that becomes current.
class RecordsetObserver
{
public:
    // Before the current row is left; `action` is a DataAction code. False cancels the move.
    virtual bool recordsetAboutToMove(int action) = 0;
    // After another row (or none, past either end) has become current.
    virtual void recordsetMoved() = 0;

protected:
    ~RecordsetObserver() = default;
};

} // namespace tw::dao
