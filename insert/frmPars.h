#pragma once

#include "insert/InsertServices.h"
#include "platform/dialogs/Form.h"
#include "platform/ide/VbIde.h"
#include "platform/runtime/Variant.h"

#include <cstdint>
#include <memory>

namespace tw {

class BoundTextBox;
class DataControl;
class FormInstances;
class Label;
class twSnip;

// The parameters dialog: bound to the row of the block whose key lies in slot 1, it shows a
// labelled box with the last value for every parameter the block declares, and the module
// name. Its buttons insert the block after the declarations or at the cursor, or cancel.
class frmPars final : public Form
{
public:
    frmPars(FormInstances &forms, const InsertServices &services);

    // Button indexes, kept in nButton when the dialog closes.
    static constexpr std::int16_t kCancel = 0;
    static constexpr std::int16_t kPasteAtCursor = 1;
    static constexpr std::int16_t kInsertAfterDeclarations = 2;

    void fwDown_controls() {}
    void fwDown_data() {}
    void fwInit_controls();
    void fwInit_data() {}
    void fwInit_params() {}
    // Reads the block's key from slot 1 and the IDE from gVBInst, the only reads of either in
    // this dialog, and shows the dialog modally; after "&Paste at cursor" whose text reached the
    // clipboard gives the focus to the IDE's active form and sends Ctrl+V (errors of both ignored);
    // then unloads. An error of the showing or the load reaches the caller.
    void Display(const std::shared_ptr<twSnip> &rAppClass);

    std::int16_t button() const { return nButton; }

protected:
    void createControls(FormWindow &window) override;
    void Form_Load() override;
    void Form_QueryUnload(std::int16_t &cancel, int unloadMode) override;
    void Form_Unload(std::int16_t &Cancel) override;

private:
    void btnComm_Click(int Index);
    // True when the text reached its place (the IDE, or the clipboard).
    bool fwLt_insertCode(bool vbAfterDecl);
    DataControl &Data1();
    BoundTextBox &txtPar(int index);
    Label &lblPar(int index);

    InsertServices m_insert;
    std::shared_ptr<twSnip> rConnect;
    // Read by Display from slot 1 and gVBInst, held while the dialog is shown: the key of the
    // block the dialog binds to, and the IDE that the insertion and the paste reach.
    Variant m_blockKey;
    std::shared_ptr<vbide::Application> m_ide;
    std::int16_t nButton = 0;
    // The clipboard holds the text of this dialog's insertion: only then is it pasted.
    bool bTextOnClipboard = false;
};

} // namespace tw
