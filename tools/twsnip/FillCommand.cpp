// twsnip fill: a block filled in on the parameters dialog's road, printed or inserted into a file.
#include "tools/twsnip/BlockFill.h"
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/FileInsertion.h"
#include "tools/twsnip/SnipLibrary.h"

#include "platform/runtime/PlatformError.h"

#include <optional>

namespace tw::snip {

namespace {

// The text as printed: ended with a line end, the one of its own last line break (LF when it
// has none), so that a text of CR LF lines does not end in a bare LF.
QString printed(const QString &text)
{
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        return text;
    const qsizetype lf = text.lastIndexOf(u'\n');
    const qsizetype cr = text.lastIndexOf(u'\r');
    if (cr > lf)
        return text + u'\r';
    if (lf > 0 && cr == lf - 1)
        return text + QStringLiteral("\r\n");
    return text + u'\n';
}

} // namespace

Outcome fillCommand(const Invocation &run)
{
    FillValues values;
    for (const QString &set : run.line.valuesOf(QStringLiteral("--set"))) {
        const qsizetype equals = set.indexOf(u'=');
        if (equals <= 0)
            throw UsageError{
                QStringLiteral("--set takes N=VALUE or NAME=VALUE, not '%1'").arg(set)};
        values.parameters.emplace_back(set.left(equals), set.mid(equals + 1));
    }
    values.moduleName = run.line.value(QStringLiteral("--module"));
    const bool remember = !run.line.has(QStringLiteral("--no-remember"));
    const std::optional<QString> file = run.line.value(QStringLiteral("--insert"));
    return withLibrary(run, [&](SnipLibrary &library) {
        const CodeBlock block = library.find(run.line.operands.front());
        // The file is loaded and checked before the library changes, and written before the
        // values given are remembered: a command that fails leaves both as they were.
        std::optional<FileInsertion> target;
        if (file)
            target.emplace(*file);
        int line = 0;
        QString text;
        try {
            text =
                fillBlock(library.database(), block, values, remember, [&](const QString &filled) {
                    if (target)
                        line = target->insert(filled);
                });
        } catch (...) {
            const QString notRestored = target ? target->restore() : QString();
            if (notRestored.isEmpty())
                throw;
            const PlatformError error = caughtError();
            throw PlatformError(error.number(),
                                QStringLiteral("%1; %2 holds the block, but could not be put back "
                                               "as it was: %3")
                                    .arg(error.description(), *file, notRestored));
        }
        if (!target)
            return succeeded(printed(text));
        return succeeded(
            QStringLiteral("%1:%2: inserted %3\n").arg(*file).arg(line).arg(blockLabel(block)));
    });
}

} // namespace tw::snip
