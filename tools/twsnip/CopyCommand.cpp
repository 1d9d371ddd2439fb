// twsnip copy: a whole library into a new one, between folders and PostgreSQL servers, every
// field and key kept, all or nothing.
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/MessageText.h"
#include "tools/twsnip/ProgressLine.h"

#include "data/DatabaseLocation.h"
#include "data/LibraryCopy.h"
#include "platform/runtime/PlatformError.h"

#include <QDir>

namespace tw::snip {

namespace {

// A library argument as the settings keep it: a URI as given, a folder absolute and ending in
// the separator.
QString locationOf(const QString &argument)
{
    if (DatabaseLocation::isServer(argument))
        return argument;
    return QDir(argument).absolutePath() + u'/';
}

// The bar on a terminal, drawn again only when a whole percent more is done.
class CopyBar
{
public:
    explicit CopyBar(const Console &console) : m_console(console) {}

    void show(qint64 done, qint64 total)
    {
        if (!m_console.progress)
            return;
        const int percent = percentOf(done, total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        m_console.progress(
            progressLine(QStringLiteral("Copying"), done, total,
                         total == 1 ? QStringLiteral("block") : QStringLiteral("blocks")));
    }

    // Ends a bar half drawn, so that the error starts a line of its own.
    void interrupt()
    {
        if (m_console.progress && m_percent >= 0 && m_percent < 100)
            m_console.progress(QStringLiteral("\n"));
    }

private:
    const Console &m_console;
    int m_percent = -1;
};

} // namespace

Outcome copyCommand(const Invocation &run)
{
    const QString from = locationOf(run.line.operands.at(0));
    const QString to = locationOf(run.line.operands.at(1));
    CopyBar bar(run.console);
    qint64 copied = 0;
    try {
        const QString made = copyLibrary(from, to, [&](qint64 done, qint64 total) {
            copied = done;
            bar.show(done, total);
        });
        return succeeded(
            QStringLiteral("Copied %1 from %2 to %3\n")
                .arg(counted(copied, QStringLiteral("block"), QStringLiteral("blocks")),
                     DatabaseLocation::databasePath(from), made));
    } catch (...) {
        bar.interrupt();
        return failed(caughtError().description());
    }
}

} // namespace tw::snip
