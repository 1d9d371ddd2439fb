#include "insert/CodeInsertion.h"

#include "data/BlockFilling.h"
#include "lib/UniqueTempName.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Recordset.h"
#include "platform/ide/VbIde.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/MessageBox.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Environment.h"
#include "platform/system/ExclusiveFile.h"
#include "platform/system/PathSeparator.h"
#include "platform/system/PendingEvents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace tw {

namespace {

// An object reference of the automation model that must be set.
template <typename T> T &required(const std::shared_ptr<T> &object)
{
    if (!object)
        throw PlatformError(Err::ObjectNotSet);
    return *object;
}

dao::Recordset &rowOf(const dao::DataControlModel &data)
{
    return required(data.recordset());
}

} // namespace

CodeInsertion::CodeInsertion(MessageBox &messages, Clipboard &clipboard, PendingEvents &events,
                             std::shared_ptr<vbide::Application> ide)
    : m_messages(messages), m_clipboard(clipboard), m_events(events), m_ide(std::move(ide))
{}

std::array<Variant, 9> CodeInsertion::valuesOf(dao::Recordset &row)
{
    return BlockFilling::valuesOf(row);
}

QString CodeInsertion::processedText(const QString &code, const std::array<Variant, 9> &values)
{
    return BlockFilling::processedText(code, values);
}

QString CodeInsertion::temporaryFolder()
{
    QString folder = Environ(QStringLiteral("temp"));
    // Not the root of the current drive, where a user cannot write.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (!folder.endsWith(kPathSeparator))
        folder += kPathSeparator;
    return folder;
}

bool CodeInsertion::run(dao::DataControlModel &data, bool vbAfterDecl) const
{
    const ErrorPrompt prompt(m_messages, QStringLiteral("fwLt_insertCode"), QString());

    // The typed values go into the row first: they are what the dialog shows next time, also
    // when nothing is inserted. After another user changed the row, Retry reads it again.
    if (!prompt.attempt([&] { data.updateRecord(); },
                        [&](const PlatformError &error) { data.recoverFrom(error); }))
        return false;
    QString code;
    if (!prompt.attempt([&] { code = BlockFilling::templateOf(rowOf(data)); }))
        return false;
    if (code.isEmpty())
        return false;
    std::array<Variant, 9> values;
    if (!prompt.attempt([&] { values = valuesOf(rowOf(data)); }))
        return false;
    QString text;
    if (!prompt.attempt([&] { text = processedText(code, values); }))
        return false;

    return vbAfterDecl ? insertAfterDeclarations(text, prompt) : putOnClipboard(text, prompt);
}

bool CodeInsertion::insertAfterDeclarations(const QString &text, const ErrorPrompt &prompt) const
{
    const QString folder = temporaryFolder();
    // Each name of the chain is tried by creating the file only if nothing stands there: a
    // name taken by anything (another user's file, a folder, a link planted in a shared
    // folder, even one that leads nowhere) passes to the next, with no gap between test and
    // creation. A Retry starts again from the clock.
    QString path;
    if (!prompt.attempt([&] {
            path.clear();
            const QStringList names = TempNameChain(QDateTime::currentDateTime());
            for (const QString &name : names) {
                if (CreateExclusiveFile(folder + name, text + QStringLiteral("\r\n"))) {
                    path = folder + name;
                    return;
                }
            }
        }))
        return false;
    if (path.isEmpty())
        return false; // no free name: nothing to insert, nothing to report

    bool inserted = false;
    try {
        required(required(required(m_ide).ActiveProject()).GetSelectedComponents())
            .Item(0)
            ->InsertFile(path);
        inserted = true;
    } catch (...) {
        reportRefusedInsertion(caughtError().description());
    }

    ignoringErrors([&] {
        if (!QFile::remove(path))
            m_messages.show(QStringLiteral("Error deleting temp file"), MsgStyle::Exclamation,
                            productTitle());
    });
    return inserted;
}

void CodeInsertion::reportRefusedInsertion(const QString &description) const
{
    ignoringErrors([&] {
        m_messages.show(QStringLiteral("Error inserting code\r\nError:") + description,
                        MsgStyle::Exclamation, productTitle());
    });
}

bool CodeInsertion::putOnClipboard(const QString &text, const ErrorPrompt &prompt) const
{
    if (!prompt.attempt([&] { m_clipboard.SetText(text); }))
        return false;
    // Twice, as the clipboard change and what it sets off may each queue more messages.
    for (int round = 0; round < 2; ++round)
        if (!prompt.attempt([&] { m_events.process(); }))
            return false; // the user chose to stop: no paste
    return true;
}

} // namespace tw
