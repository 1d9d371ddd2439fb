/*
 * Gives the form registry a factory for frmPars that holds its own copy of the services passed in.
 */
#include "insert/InsertForms.h"

#include "insert/InsertServices.h"
#include "insert/frmPars.h"
#include "platform/dialogs/FormInstances.h"

namespace tw {

void registerInsertForms(FormInstances &forms, const InsertServices &services)
{
    forms.setFactory<frmPars>(
        [services](FormInstances &instances) { return makeForm<frmPars>(instances, services); });
}

} // namespace tw
