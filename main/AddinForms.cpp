#include "main/AddinForms.h"

#include "addin/MenuItemCode.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmOptions.h"
#include "editor/frmCodeBlocks.h"
#include "insert/frmCodeSel.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"

namespace tw {

void AddinForms::display(std::int16_t itemCode, const std::shared_ptr<twSnip> &connect)
{
    switch (itemCode) {
    case MenuItemCode::Options:
        m_forms.get<frmOptions>().Display(connect);
        return;
    case MenuItemCode::About:
        m_forms.get<frmAbout>().Display(connect);
        return;
    case MenuItemCode::InsertCode:
        m_forms.get<frmCodeSel>().Display(connect);
        return;
    case MenuItemCode::CodeBlocks:
        m_forms.get<frmCodeBlocks>().Display(connect);
        return;
    default:
        throw PlatformError(Err::InvalidCall);
    }
}

void AddinForms::destroy(std::int16_t itemCode)
{
    switch (itemCode) {
    case MenuItemCode::InsertCode:
        m_forms.release<frmCodeSel>();
        return;
    case MenuItemCode::CodeBlocks:
        m_forms.release<frmCodeBlocks>();
        return;
    case MenuItemCode::Options:
        m_forms.release<frmOptions>();
        return;
    case MenuItemCode::About:
        m_forms.release<frmAbout>();
        return;
    default:
        return;
    }
}

} // namespace tw
