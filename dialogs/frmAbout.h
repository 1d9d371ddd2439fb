#pragma once

#include "platform/dialogs/Form.h"

#include <memory>

namespace tw {

class FormInstances;
class twSnip;

// The About box: the product's name, version and revision.
class frmAbout final : public Form
{
public:
    explicit frmAbout(FormInstances &forms);

    // Shows the box modally; returns when it has been unloaded (Ok or the close box). The
    // connect object is not needed here.
    void Display(const std::shared_ptr<twSnip> &rAppClass);

protected:
    void createControls(FormWindow &window) override;
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Activate() override;

private:
    void btnComm_Click();

    bool bActivated = false;
};

} // namespace tw
