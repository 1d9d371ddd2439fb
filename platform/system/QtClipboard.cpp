#include "platform/system/QtClipboard.h"

#include "platform/runtime/PlatformError.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tw {

namespace {

constexpr int kCantOpenClipboard = 521;

QClipboard &clipboard()
{
    QClipboard *board = QGuiApplication::clipboard();
    if (board == nullptr)
        throw PlatformError(Err::ObjectNotSet);
    return *board;
}

} // namespace

void QtClipboard::SetText(const QString &text)
{
    QClipboard &board = clipboard();
    board.setText(text);
    // Setting reports nothing when the system refuses: only reading it back tells.
    if (board.text() != text)
        throw PlatformError(kCantOpenClipboard,
                            QStringLiteral("Can't open Clipboard: it does not take the text"));
}

QString QtClipboard::GetText() const
{
    return clipboard().text();
}

} // namespace tw
