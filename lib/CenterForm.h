#pragma once

#include "platform/dialogs/Twips.h"

namespace tw {

class Form;

// Where a dialog of size `dialog` stands when centred on a screen of size `screen`: half the
// difference on each axis, negative for a dialog larger than the screen. A half twip is rounded
// to even, as the runtime stores a fractional value in a whole-number property.
TwipsPoint CenterForm(const TwipsSize &screen, const TwipsSize &dialog);

// Centres the form on the whole primary screen (not its work area); errors are ignored.
void CenterForm(Form &form);

} // namespace tw
