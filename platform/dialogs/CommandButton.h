#pragma once

#include <QPushButton>

namespace tw {

// A command button whose caption wraps onto further lines when it is wider than the button,
// as the classic toolkit's buttons do; text() keeps the caption as set, access key included.
class CommandButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tw
