#pragma once

#include "platform/dialogs/Form.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tw {

class FormInstances;
class ListBox;
class twSnip;

// The Insert Code dialog: lists the code blocks of the connect object's database. Ok hands the
// chosen block's key on through slot 1 to the parameters dialog, which inserts it.
class frmCodeSel final : public Form
{
public:
    explicit frmCodeSel(FormInstances &forms);

    // Shows the list modally; after Ok opens the parameters dialog for the chosen block and
    // destroys its instance once it has closed; then unloads. Errors are reported here: the
    // dialog that could not be shown with a message of its own, any other with the
    // Abort/Retry/Ignore prompt (Retry runs the failed step again).
    void Display(const std::shared_ptr<twSnip> &rAppClass);

protected:
    void createControls(FormWindow &window) override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Terminate() override {}

private:
    void fwFill_list();
    void lbCodeBlock_DblClick();
    void btnComm_Click(int Index);
    bool step(const std::function<void()> &statement);
    ListBox &lbCodeBlock();

    FormInstances &m_forms;
    std::shared_ptr<twSnip> rConnect;
    bool bOk = false;
    std::int16_t bActivated = 0;
};

} // namespace tw
