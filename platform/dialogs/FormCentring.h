#pragma once

namespace tw {

class Form;

// Centres the form on the whole primary screen (not its work area); errors are ignored.
void CenterForm(Form &form);

} // namespace tw
