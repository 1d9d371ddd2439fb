#include "platform/dialogs/FormCentring.h"

#include "lib/CenterForm.h"
#include "platform/dialogs/Form.h"
#include "platform/runtime/ErrorPrompt.h"

namespace tw {

void CenterForm(Form &form)
{
    ignoringErrors([&form] { form.move(CenterForm(primaryScreenTwips(), form.size())); });
}

} // namespace tw
