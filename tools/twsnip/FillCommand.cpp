// twsnip fill: a block filled in on the parameters dialog's road, printed or inserted into a file.
#include "tools/twsnip/BlockFill.h"
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/FileInsertion.h"
#include "tools/twsnip/SnipLibrary.h"

namespace tw::snip {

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
        const QString text = fillBlock(library.path(), block, values, remember);
        if (!file)
            return succeeded(text.endsWith(u'\n') ? text : text + u'\n');
        const int line = insertIntoFile(*file, text);
        return succeeded(
            QStringLiteral("%1:%2: inserted %3\n").arg(*file).arg(line).arg(blockLabel(block)));
    });
}

} // namespace tw::snip
