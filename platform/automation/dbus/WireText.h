#pragma once

#include <QString>
#include <QStringView>

namespace tw {

// What a D-Bus string can hold: valid UTF-8 without U+0000. A QString may hold U+0000 and
// unpaired surrogates besides; Qt D-Bus would cut the text at the first U+0000 and put U+FFFD for
// a lone surrogate without a word, so such text never goes out as a D-Bus string.
bool fitsDBusString(QStringView text);
// `text` with U+0000 and every unpaired surrogate written as \uXXXX, for a message that must
// travel as a D-Bus string (an error's description).
QString escapedForDBusString(QStringView text);

} // namespace tw
