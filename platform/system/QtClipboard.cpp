#include "platform/system/QtClipboard.h"

#include "platform/runtime/PlatformError.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tw {

namespace {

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
    clipboard().setText(text);
}

QString QtClipboard::GetText() const
{
    return clipboard().text();
}

} // namespace tw
