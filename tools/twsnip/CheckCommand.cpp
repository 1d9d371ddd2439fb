// twsnip check: what the insertion would meet in the library's blocks, before a user does.
#include "tools/twsnip/BlockFill.h"
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/MessageText.h"
#include "tools/twsnip/SnipLibrary.h"
#include "tools/twsnip/TemplateCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tw::snip {

namespace {

QString severityName(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

QString findingLine(const CodeBlock &block, const Finding &finding)
{
    const QString place =
        finding.line > 0
            ? QStringLiteral(", line %1, column %2").arg(finding.line).arg(finding.column)
            : QString();
    // All five strings go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%4" inside a label or message would be taken for a marker and filled in.
    return QStringLiteral("%1%2: %3: %4 [%5]\n")
        .arg(blockLabel(block), place, severityName(finding.severity), finding.message,
             finding.kind);
}

QJsonObject findingJson(const Finding &finding)
{
    QJsonObject json{{QStringLiteral("kind"), finding.kind},
                     {QStringLiteral("severity"), severityName(finding.severity)},
                     {QStringLiteral("message"), finding.message},
                     {QStringLiteral("line"), qint64(finding.line)},
                     {QStringLiteral("column"), qint64(finding.column)}};
    // For scripts: the number of the error prompt the insertion stops with.
    if (finding.error != 0)
        json.insert(QStringLiteral("error"), finding.error);
    return json;
}

} // namespace

Outcome checkCommand(const Invocation &run)
{
    const bool json = run.line.has(QStringLiteral("--json"));
    // The lambda captures the locals by reference and does all its work inside withLibrary(), so
    // an error raised by a lookup ends as a failed outcome.
    return withLibrary(run, [&](SnipLibrary &library) {
        std::vector<CodeBlock> blocks;
        if (run.line.operands.isEmpty())
            blocks = library.allBlocks();
        // Named blocks keep the order of the command line, and a name given twice is checked and
        // counted twice. Without operands this loop does nothing and the whole library stands.
        for (const QString &name : run.line.operands)
            blocks.push_back(library.find(name));

        QString text;
        QJsonArray array;
        int problems = 0;
        int errors = 0;
        int blocksAtFault = 0;
        for (const CodeBlock &block : blocks) {
            const std::vector<Finding> findings = checkBlock(block);
            if (findings.empty())
                continue;
            // Counts blocks, not findings. Of three blocks, one with an error and a warning, one
            // with a warning and one with none, problems ends at 3, errors at 1 and blocksAtFault
            // at 2.
            ++blocksAtFault;
            QJsonArray found;
            for (const Finding &finding : findings) {
                ++problems;
                errors += finding.severity == Severity::Error ? 1 : 0;
                text += findingLine(block, finding);
                found.append(findingJson(finding));
            }
            array.append(
                QJsonObject{{QStringLiteral("id"), block.id},
                            {QStringLiteral("description"), block.description.value_or(QString())},
                            {QStringLiteral("findings"), found}});
        }
        // Both forms are gathered in the loop and the flag picks one here. With no findings the
        // JSON is still a valid empty array, while the text is empty.
        const QString out = json ? QString::fromUtf8(QJsonDocument(array).toJson()) : text;
        // Tests problems, not errors: warnings alone make the command fail too. On success the "no
        // problems found" line goes to the error text and is dropped for JSON, so the output holds
        // nothing but findings.
        if (problems == 0)
            return succeeded(out,
                             json ? QString()
                                  : QStringLiteral("%1 checked, no problems found\n")
                                        .arg(counted(qint64(blocks.size()), QStringLiteral("block"),
                                                     QStringLiteral("blocks"))));
        // The summary is the failure's message, and the findings still go out as output beside it.
        return failed(
            QStringLiteral("%1 (%2) in %3 of %4")
                .arg(counted(problems, QStringLiteral("problem"), QStringLiteral("problems")),
                     counted(errors, QStringLiteral("error"), QStringLiteral("errors")))
                .arg(blocksAtFault)
                .arg(counted(qint64(blocks.size()), QStringLiteral("block"),
                             QStringLiteral("blocks"))),
            out);
    });
}

} // namespace tw::snip
