#pragma once

#include "platform/system/Clipboard.h"

namespace tw {

// The clipboard of the running QGuiApplication (the system's clipboard on a desktop platform,
// one kept in this program on the offscreen platform).
class QtClipboard final : public Clipboard
{
public:
    void SetText(const QString &text) override;
    QString GetText() const override;
};

} // namespace tw
