/*
 * Handles a click on one submenu line: Init ties the handler to an item code and the connect
 * object, and AfterClick then checks that object, displays the dialog and destroys its instance.
 * Each step that can fail runs under one error prompt, whose outcome decides whether the next step
 * follows.
 */
#include "addin/CAddinMenuInterface.h"

#include "addin/AddinDialogs.h"
#include "addin/AddinServices.h"
#include "addin/MenuItemCode.h"
#include "addin/twSnip.h"
#include "platform/runtime/ErrorPrompt.h"

namespace tw {

void CAddinMenuInterface::Init(std::int16_t vnItemCOde, std::shared_ptr<twSnip> rAppClass)
{
    nItemCode = vnItemCOde;
    rConnect = std::move(rAppClass);
}

void CAddinMenuInterface::AfterClick()
{
    const ErrorPrompt prompt(m_services.messages, QStringLiteral("AfterClick"),
                             QStringLiteral("CAddinMenuInterface"));

    bool initOk = false;
    // Ignore after a failed read leaves with nothing done, as the statement after the test is
    // the early return.
    if (prompt.run([&] {
            // A click before Init thus goes to the prompt as an error.
            if (!rConnect)
                throw PlatformError(Err::ObjectNotSet);
            initOk = rConnect->InitOk();
        }) != ErrorPrompt::Outcome::Done ||
        !initOk)
        return;

    if (nItemCode < 1 || nItemCode > MenuItemCode::Count) {
        m_services.messages.show(QStringLiteral("calling error"), MsgStyle::Critical,
                                 productTitle());
        return;
    }
    // Abort keeps the dialog's instance; after Ignore it is still destroyed.
    if (prompt.run([&] { m_services.dialogs.display(nItemCode, rConnect); }) ==
        ErrorPrompt::Outcome::Aborted)
        return;
    prompt.run([&] { m_services.dialogs.destroy(nItemCode); });
}

} // namespace tw
