#pragma once

#include "platform/dialogs/Form.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

namespace tw {

class BoundCheckBox;
class BoundMultiLineTextBox;
class BoundTextBox;
class DataControl;
class FormInstances;
class twSnip;

// The CodeBlocks editor: browses the listed code blocks one row at a time through the data
// control Data1, edits them in place and adds new ones by moving on from the last row. It
// refuses a row without a description, stamps env = 1 on every new row and can throw away the
// changes of the current row (Cancel Editing).
class frmCodeBlocks final : public Form
{
public:
    explicit frmCodeBlocks(FormInstances &forms);

    // Shows the dialog modally with the connect object; every error is ignored.
    void Display(const std::shared_ptr<twSnip> &rAppClass);

    // The life cycle: load runs the three fwInit routines in this order, unload form_unload.
    void fwInit_params();
    void fwInit_data();
    void fwInit_controls();
    void form_unload(std::int16_t &Cancel);
    void fwDown_controls();
    void fwDown_data();

protected:
    void createControls(FormWindow &window) override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t &Cancel, int UnloadMode) override;
    void Form_Unload(std::int16_t &Cancel) override;

private:
    void btnComm_Click(int Index);
    void Data1_Validate(int &Action, bool &Save);
    void Data1_Reposition();
    void Data1_Error(const PlatformError &error, bool &retry);
    void fwCancel_editing();

    std::shared_ptr<twSnip> rConnect;
    bool bNewRecord = false;  // an add passed validation: the next row shown gets env = 1
    bool bKeepOpen = false;   // a validation failed: the next close request is refused
    bool bCancelEdit = false; // Cancel Editing runs: the data control's handlers stand aside

    QPointer<DataControl> Data1;
    QPointer<BoundTextBox> description;
    QPointer<BoundMultiLineTextBox> Text2;
    QPointer<BoundCheckBox> Check1;
    std::array<QPointer<BoundTextBox>, 8> txtPar;
};

} // namespace tw
