#pragma once

#include "platform/dialogs/DataControlBinding.h"

#include <QPlainTextEdit>

namespace tw {

// A multi-line text box bound to a field of a data control's current row. Lines are stored
// with CR LF between them, as the library's templates are written; Tab moves to the next
// control. Typing marks the value changed; showing a row forgets what was typed.
class BoundMultiLineTextBox final : public QPlainTextEdit, public DataControlBinding
{
    Q_OBJECT

public:
    BoundMultiLineTextBox(DataControl *source, const QString &field, QWidget *parent = nullptr);
    explicit BoundMultiLineTextBox(DataControl *source, QWidget *parent = nullptr)
        : BoundMultiLineTextBox(source, QString(), parent)
    {}

    // The text as it is stored: lines joined by CR LF.
    QString text() const;
    void setText(const QString &text);

    void showValue(const Variant &value) override;
    Variant boundValue() const override;

private:
    bool m_showing = false; // a change made by showing a row is not the user's
};

} // namespace tw
