#pragma once

#include <QString>

namespace tw {

// The system clipboard, as far as the system uses it: its text.
class Clipboard
{
public:
    Clipboard() = default;
    Clipboard(const Clipboard &) = delete;
    Clipboard &operator=(const Clipboard &) = delete;
    virtual ~Clipboard() = default;

    // Replaces whatever the clipboard holds with `text`; raises 521 when the clipboard does not
    // hold it afterwards.
    virtual void SetText(const QString &text) = 0;
    // The text the clipboard holds; the empty string when it holds none.
    virtual QString GetText() const = 0;
};

} // namespace tw
