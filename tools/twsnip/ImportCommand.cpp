// twsnip import: other tools' snippets (and our own exports) into the library, all or nothing.
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/SnipLibrary.h"
#include "tools/twsnip/formats/SnippetFormats.h"

#include "data/CodeBlockRows.h"
#include "platform/database/Transaction.h"
#include "platform/runtime/PlatformError.h"

#include <QFile>

namespace tw::snip {

namespace {

// A bar on standard error that redraws only when a whole percent more is done.
class ProgressBar
{
public:
    ProgressBar(const Console &console, std::size_t total) : m_console(console), m_total(total) {}

    void show(std::size_t done)
    {
        if (!m_console.progress || m_total == 0)
            return;
        const int percent = int(done * 100 / m_total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        constexpr int kWidth = 30;
        const int filled = percent * kWidth / 100;
        m_console.progress(QStringLiteral("\rImporting [%1%2] %3/%4")
                               .arg(QString(filled, u'#'), QString(kWidth - filled, u' '))
                               .arg(done)
                               .arg(m_total) +
                           (done == m_total ? QStringLiteral("\n") : QString()));
    }

private:
    const Console &m_console;
    std::size_t m_total;
    int m_percent = -1;
};

struct ReadFile
{
    QString path;
    ImportedSnippets snippets;
};

ReadFile readFile(const QString &path, const std::optional<SnippetFormat> &given)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(file.exists() ? Err::PathFileAccess : Err::FileNotFound,
                            QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(Err::PathFileAccess,
                            QStringLiteral("%1: %2").arg(path, file.errorString()));
    const std::optional<SnippetFormat> format = given ? given : detectFormat(path, bytes);
    if (!format)
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("%1: cannot tell the format of its snippets; give "
                                           "--format twsnip, vscode or jetbrains")
                                .arg(path));
    return {path, readSnippets(*format, bytes, path)};
}

} // namespace

Outcome importCommand(const Invocation &run)
{
    std::optional<SnippetFormat> format;
    if (const std::optional<QString> name = run.line.value(QStringLiteral("--format"))) {
        format = formatNamed(*name);
        if (!format)
            throw UsageError{
                QStringLiteral("'%1' is not a format: twsnip, vscode or jetbrains").arg(*name)};
    }
    const bool strict = run.line.has(QStringLiteral("--strict"));
    return withLibrary(run, [&](SnipLibrary &library) {
        std::vector<CodeBlock> blocks;
        QString warnings;
        QStringList losses;
        for (const QString &path : run.line.operands) {
            const ReadFile read = readFile(path, format);
            for (const ImportedBlock &imported : read.snippets.blocks) {
                for (const QString &loss : imported.losses) {
                    losses.append(QStringLiteral("%1: '%2': %3").arg(path, imported.origin, loss));
                    warnings += QStringLiteral("twsnip: warning: %1\n").arg(losses.back());
                }
                blocks.push_back(imported.block);
            }
            for (const SkippedSnippet &skipped : read.snippets.skipped) {
                losses.append(
                    QStringLiteral("%1: '%2': %3").arg(path, skipped.origin, skipped.reason));
                warnings += QStringLiteral("twsnip: skipped: %1\n").arg(losses.back());
            }
        }
        if (strict && !losses.isEmpty()) {
            Outcome outcome =
                failed(QStringLiteral("%1 (--strict: nothing imported)").arg(losses.front()));
            if (losses.size() > 1)
                outcome.err +=
                    QStringLiteral("twsnip: and %1 more losses\n").arg(losses.size() - 1);
            return outcome;
        }
        ProgressBar bar(run.console, blocks.size());
        dao::Transaction transaction(library.database());
        CodeBlockRows::appendBlocks(library.database(), blocks,
                                    [&](std::size_t added) { bar.show(added); });
        transaction.commit();
        return succeeded(
            QStringLiteral("Imported %1 blocks into %2\n").arg(blocks.size()).arg(library.path()),
            warnings);
    });
}

} // namespace tw::snip
