#pragma once

#include "platform/runtime/PlatformError.h"
#include "platform/system/Clipboard.h"
#include "platform/system/KeySender.h"
#include "platform/system/PendingEvents.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tw::test {

// What the insertion did with the platform, in order, in one log shared by the fakes:
// "clipboard <text>", "events", "keys <key> <modifiers>".
struct PlatformLog
{
    QStringList entries;
};

class RecordingClipboard final : public Clipboard
{
public:
    explicit RecordingClipboard(PlatformLog &log) : m_log(log) {}
    void SetText(const QString &text) override
    {
        if (failures > 0) {
            --failures;
            throw PlatformError(521, QStringLiteral("Can't open Clipboard"));
        }
        m_log.entries.append(QStringLiteral("clipboard ") + text);
        m_text = text;
    }
    QString GetText() const override { return m_text; }
    // The next writes that fail, as when another program holds the clipboard open.
    int failures = 0;

private:
    PlatformLog &m_log;
    QString m_text = QStringLiteral("held before");
};

class RecordingKeySender final : public KeySender
{
public:
    explicit RecordingKeySender(PlatformLog &log) : m_log(log) {}
    void sendKeystroke(int key, Qt::KeyboardModifiers modifiers) noexcept override
    {
        m_log.entries.append(QStringLiteral("keys %1 %2").arg(key).arg(modifiers.toInt()));
        if (onSend)
            onSend();
    }
    // Runs as each keystroke is sent: the test looks at the dialogs then.
    std::function<void()> onSend;

private:
    PlatformLog &m_log;
};

class CountingEvents final : public PendingEvents
{
public:
    explicit CountingEvents(PlatformLog &log) : m_log(log) {}
    void process() override { m_log.entries.append(QStringLiteral("events")); }

private:
    PlatformLog &m_log;
};

// The Ctrl+V that the parameters dialog sends.
inline QString ctrlV()
{
    return QStringLiteral("keys %1 %2")
        .arg(int(Qt::Key_V))
        .arg(Qt::KeyboardModifiers(Qt::ControlModifier).toInt());
}

} // namespace tw::test
