#pragma once

namespace tw {

class FormInstances;
struct InsertServices;

// Tells `forms` how to make the dialogs of the command "Insert Code..." with `services`, which
// must outlive `forms`. Without it the parameters dialog cannot be created (error 429).
void registerInsertForms(FormInstances &forms, const InsertServices &services);

} // namespace tw
