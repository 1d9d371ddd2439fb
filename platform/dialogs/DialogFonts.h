#pragma once

#include "platform/dialogs/TwipsScale.h"

#include <QFont>

namespace tw {

// The font of every form window: the system's sans-serif family, at the size whose letters are
// as wide and as tall as those of the font the dialogs' twips were drawn for, on the screen of
// `scale`.
QFont dialogFont(const TwipsScale &scale);

// A fixed-pitch font for boxes that hold code: the system's fixed-pitch family, no taller than
// the dialog font.
QFont codeFont(const TwipsScale &scale);

} // namespace tw
