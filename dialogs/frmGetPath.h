#pragma once

#include "platform/dialogs/Form.h"

#include <QString>

#include <optional>

namespace tw {

class DirListBox;
class DriveListBox;
class FormInstances;

// The folder picker: a drive list and a folder list.
class frmGetPath final : public Form
{
public:
    explicit frmGetPath(FormInstances &forms);

    // Shows the picker from `vsStartPath` and gives back the folder opened when Ok was
    // pressed, or `vsStartPath` after Cancel or the close box. With `vbAddSlash` true the
    // result ends in the folder separator, with false it does not; left out, it stays as is.
    QString getPath(const QString &vsStartPath, std::optional<bool> vbAddSlash = std::nullopt);

protected:
    void createControls(FormWindow &window) override;
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;

private:
    void fwShow_path();
    void cDrive_Change();
    void btnComm_Click(int Index);
    DirListBox &cDir();
    DriveListBox &cDrive();

    QString sPath;
    bool bActivated = false;
};

} // namespace tw
