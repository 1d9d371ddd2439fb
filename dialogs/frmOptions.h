#pragma once

#include "platform/automation/Collection.h"
#include "platform/dialogs/Form.h"

#include <memory>
#include <optional>

namespace tw {

class FormInstances;
class twSnip;

// The Options dialog: shows the library's place and lets the user pick another folder that holds
// the database file, or type a folder or a PostgreSQL URI (checked by connecting). Ok stores it
// and makes the connect object reload its settings.
class frmOptions final : public Form
{
public:
    explicit frmOptions(FormInstances &forms);

    // Shows the dialog modally (a loaded, hidden instance is shown again without a new load);
    // after Ok reloads the connect object's settings. Every error is ignored.
    void Display(const std::shared_ptr<twSnip> &rtwSnip);

    bool okPressed() const { return bOk; }

protected:
    void createControls(FormWindow &window) override;
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Terminate() override;

private:
    void fwLoad_settings();
    void fwShow_settings();
    void fwSave_settings();
    void btnBrowse_Click();
    void btnComm_Click(int Index);
    Collection &settings();
    QString dbPath();
    void setLabel(const QString &text);
    QString typedText();
    bool takeTypedPlace();
    static std::optional<QString> placeProblem(const QString &place);

    FormInstances &m_forms;
    std::unique_ptr<Collection> colSettings; // created on first use
    bool bOk = false;
    bool bActivated = false;
};

} // namespace tw
