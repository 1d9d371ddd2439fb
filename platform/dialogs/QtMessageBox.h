#pragma once

#include "platform/runtime/MessageBox.h"

namespace tw {

// The production message box: a modal QMessageBox with the icon and buttons of the style.
// Without a GUI application it falls back to standard error and the unrefused answer.
class QtMessageBox final : public MessageBox
{
protected:
    int present(const QString &text, int style, const QString &title) override;
};

} // namespace tw
