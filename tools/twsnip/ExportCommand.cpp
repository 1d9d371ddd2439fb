// twsnip export: every block of the library as a file of our own or another tool's format.
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/MessageText.h"
#include "tools/twsnip/SnipLibrary.h"
#include "tools/twsnip/formats/SnippetFormats.h"

#include "platform/runtime/PlatformError.h"

#include <QSaveFile>

namespace tw::snip {

namespace {

// The bytes go to a temporary file that replaces `path` only at commit(). The tests run in order,
// so a failed open or a short write never reaches the commit, and a file already there keeps its
// content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlatformError(Err::PathFileAccess,
                            QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace

Outcome exportCommand(const Invocation &run)
{
    const std::optional<QString> output = run.line.value(QStringLiteral("--output"));
    // The output path suggests the format, the tool's own one stands in when there is no path, and
    // --format overrides both.
    SnippetFormat format = output ? exportFormatFor(*output) : SnippetFormat::Twsnip;
    if (const std::optional<QString> name = run.line.value(QStringLiteral("--format"))) {
        const std::optional<SnippetFormat> named = formatNamed(*name);
        // Raised before withLibrary() is called, so a wrong format name is reported without the
        // library being opened.
        if (!named)
            throw UsageError{
                QStringLiteral("'%1' is not a format: twsnip, vscode or jetbrains").arg(*name)};
        format = *named;
    }
    return withLibrary(run, [&](SnipLibrary &library) {
        const std::vector<CodeBlock> blocks = library.allBlocks();
        std::vector<SkippedSnippet> notes;
        const QByteArray bytes = writeSnippets(format, blocks, &notes);
        QString warnings;
        // A note is only a warning: the export goes on and still succeeds.
        for (const SkippedSnippet &note : notes)
            warnings += QStringLiteral("twsnip: warning: '%1': %2\n")
                            .arg(shownText(note.origin), shownText(note.reason));
        // Without a file the export itself is the output, so the warnings travel apart in the
        // error text and do not mix with it.
        if (!output)
            return succeeded(QString::fromUtf8(bytes), warnings);
        // Comes before the success line is built: a failed write throws, and nothing is reported
        // as exported.
        writeFile(*output, bytes);
        return succeeded(QStringLiteral("Exported %1 to %2 (%3)\n")
                             .arg(counted(qint64(blocks.size()), QStringLiteral("block"),
                                          QStringLiteral("blocks")),
                                  *output, formatName(format)),
                         warnings);
    });
}

} // namespace tw::snip
