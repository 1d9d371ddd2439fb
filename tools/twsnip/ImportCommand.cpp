// twsnip import: other tools' snippets (and our own exports) into the library, all or nothing.
// A file is read as a stream, each snippet converted and written as it comes, all in one
// transaction: memory does not grow with the file, and a failure anywhere writes nothing.
#include "tools/twsnip/BlockDigests.h"
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/MessageText.h"
#include "tools/twsnip/SnipLibrary.h"
#include "tools/twsnip/formats/SnippetFormats.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "platform/database/Transaction.h"
#include "platform/runtime/PlatformError.h"

#include <QFile>

#include <algorithm>

namespace tw::snip {

namespace {

// A bar on standard error, for the file being read, that redraws only when a whole percent more
// is done.
class ProgressBar
{
public:
    // Keeps a reference to the console, which must outlive the bar.
    explicit ProgressBar(const Console &console) : m_console(console) {}

    // Sets the percentage to -1, which no real percentage equals, so the first show() for a file
    // draws even at 0%.
    void start(const QString &path)
    {
        m_path = path;
        m_percent = -1;
    }

    // Called for every step the reader reports; the comparison with m_percent keeps the redraws of
    // one file to about a hundred, however many steps there are.
    void show(qint64 done, qint64 total)
    {
        // A total of 0 would divide by zero below, and without a progress callback there is
        // nowhere to draw.
        if (!m_console.progress || total <= 0)
            return;
        // Capping done at total keeps the bar within its width. With done 1 of 3, percent is 33
        // and filled is 33 * 30 / 100 = 9, leaving 21 spaces.
        const int percent = int(std::min(done, total) * 100 / total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        constexpr int kWidth = 30;
        const int filled = percent * kWidth / 100;
        // The path is put in last, so that a "%1" in a file name is not taken for a place marker.
        // The line end at 100% leaves the finished bar standing.
        m_console.progress(QStringLiteral("\rImporting [%1%2] %3% %4")
                               .arg(QString(filled, u'#'), QString(kWidth - filled, u' '))
                               .arg(percent, 3)
                               .arg(shownText(m_path)) +
                           (percent == 100 ? QStringLiteral("\n") : QString()));
    }

    // Ends a bar half drawn, so that a warning starts a line of its own.
    void interrupt()
    {
        // At -1 no bar is drawn, and at 100 show() has already ended the line, so only a bar in
        // between needs a line end.
        if (m_console.progress && m_percent >= 0 && m_percent < 100)
            m_console.progress(QStringLiteral("\n"));
        // Forgetting the percentage makes the next show() draw the bar again below the warning,
        // even at the same percentage.
        m_percent = -1;
    }

private:
    const Console &m_console;
    QString m_path;
    int m_percent = -1;
};

// Gives the whole content of the file, since both the detection of the format and the conversion
// work on the same bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Tells a missing file from one that is there but cannot be opened.
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(file.exists() ? Err::PathFileAccess : Err::FileNotFound,
                            QStringLiteral("%1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll() has no way to report an error and returns what it got; without this check a file
    // read in part would be imported as if complete.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(Err::PathFileAccess,
                            QStringLiteral("%1: %2").arg(path, file.errorString()));
    return bytes;
}

// A format given on the command line wins without a look at the content; detection runs only when
// none was given.
SnippetFormat formatOf(const QString &path, QByteArrayView bytes,
                       const std::optional<SnippetFormat> &given)
{
    if (given)
        return *given;
    if (const std::optional<SnippetFormat> format = detectFormat(path, bytes))
        return *format;
    throw PlatformError(Err::InvalidCall,
                        QStringLiteral("%1: cannot tell the format of its snippets; give "
                                       "--format twsnip, vscode or jetbrains")
                            .arg(path));
}

// One import: what it wrote, left out and lost, said as it goes.
class Import
{
public:
    Import(const Invocation &run, dao::Database &database, bool strict, bool duplicates)
        : m_run(run), m_strict(strict), m_duplicates(duplicates), m_bar(run.console),
          m_appender(database)
    {
        // The digests of the blocks already there must be complete before the first file is read,
        // as block() compares against them. With --duplicates the table is not read and m_digests
        // stays empty.
        if (!m_duplicates)
            CodeBlockRows::forEachBlock(
                database, CodeBlockSources::wholeTable(),
                [this](const CodeBlock &existing) { m_digests.add(existing); });
    }

    // Reads one file and feeds its snippets to block() and loss(). Called once per file on the
    // same Import, so that counts, digests and losses run on across files.
    void file(const QString &path, const std::optional<SnippetFormat> &given)
    {
        const QByteArray bytes = readFile(path);
        const SnippetFormat format = formatOf(path, bytes, given);
        m_bar.start(path);
        SnippetReceiver to;
        // These callbacks hold `path` and this import by reference, so they are good only for the
        // duration of this call.
        to.block = [&](ImportedBlock &&imported) { block(path, std::move(imported)); };
        to.skipped = [&](SkippedSnippet &&skipped) {
            loss(QStringLiteral("skipped"), path, skipped.origin, skipped.reason);
        };
        to.progress = [this](qint64 done, qint64 total) { m_bar.show(done, total); };
        streamSnippets(format, bytes, path, to);
        // Brings the bar to 100% and ends its line, whatever the last step reported was; if 100
        // was already drawn, show() returns without drawing.
        m_bar.show(1, 1);
    }

    // Closes the appender and makes the outcome; to be called once, after the last file and before
    // the commit.
    Outcome end(const QString &libraryPath)
    {
        m_appender.close();
        // Says the first loss in full and the others as a number: with 3 losses "and 2 more
        // losses", with 2 "and 1 more loss".
        if (m_strict && m_losses > 0) {
            Outcome outcome =
                failed(QStringLiteral("%1 (--strict: nothing imported)").arg(m_firstLoss));
            if (m_losses > 1)
                outcome.err += QStringLiteral("twsnip: and %1 more %2\n")
                                   .arg(m_losses - 1)
                                   .arg(m_losses == 2 ? QStringLiteral("loss")
                                                      : QStringLiteral("losses"));
            return outcome;
        }
        QString said = QStringLiteral("Imported %1 into %2")
                           .arg(counted(m_added, QStringLiteral("block"), QStringLiteral("blocks")),
                                libraryPath);
        if (m_present > 0)
            said += QStringLiteral(" (%1 already in the library)").arg(m_present);
        // m_warnings has text only when the console takes no warnings as they come.
        return succeeded(said + u'\n', m_warnings);
    }

    // When true, importCommand must not commit.
    bool refused() const { return m_strict && m_losses > 0; }

private:
    // Losses are counted before anything is written, so that under --strict a block's own loss
    // already keeps it out.
    void block(const QString &path, ImportedBlock &&imported)
    {
        for (const QString &lost : imported.losses)
            loss(QStringLiteral("warning"), path, imported.origin, lost);
        if (m_strict && m_losses > 0)
            return; // nothing will be kept
        // add() also records the block, so a snippet repeated within the imported files is left
        // out and counted just like one that was in the library before.
        if (!m_duplicates && !m_digests.add(imported.block)) {
            ++m_present;
            return;
        }
        m_appender.append(imported.block);
        ++m_added;
    }

    void loss(const QString &kind, const QString &path, const QString &origin, const QString &what)
    {
        const QString line =
            QStringLiteral("%1: '%2': %3").arg(path, shownText(origin), shownText(what));
        // The increment comes after the comparison, so only the first loss is kept as m_firstLoss.
        if (m_losses++ == 0)
            m_firstLoss = line;
        // Under --strict nothing is said here, as end() reports the losses as the error.
        if (m_strict)
            return;
        const QString text = QStringLiteral("twsnip: %1: %2\n").arg(kind, line);
        // A console that takes warnings gets each at once, below the interrupted bar; otherwise
        // they are collected for end().
        if (m_run.console.warning) {
            m_bar.interrupt();
            m_run.console.warning(text);
        } else {
            m_warnings += text;
        }
    }

    const Invocation &m_run;
    bool m_strict;
    bool m_duplicates;
    ProgressBar m_bar;
    CodeBlockRows::BlockAppender m_appender;
    BlockDigests m_digests;
    qint64 m_added = 0;
    qint64 m_present = 0;
    qint64 m_losses = 0;
    QString m_firstLoss;
    QString m_warnings;
};

} // namespace

Outcome importCommand(const Invocation &run)
{
    std::optional<SnippetFormat> format;
    // The name is checked before the library is opened, so a wrong one is bad usage and touches
    // nothing.
    if (const std::optional<QString> name = run.line.value(QStringLiteral("--format"))) {
        format = formatNamed(*name);
        if (!format)
            throw UsageError{
                QStringLiteral("'%1' is not a format: twsnip, vscode or jetbrains").arg(*name)};
    }
    const bool strict = run.line.has(QStringLiteral("--strict"));
    const bool duplicates = run.line.has(QStringLiteral("--duplicates"));
    return withLibrary(run, [&](SnipLibrary &library) {
        // Declared before the Import, so that the Import and its appender are destroyed while the
        // transaction still exists.
        dao::Transaction transaction(library.database());
        Import import(run, library.database(), strict, duplicates);
        for (const QString &path : run.line.operands)
            import.file(path, format);
        Outcome outcome = import.end(library.path());
        // The commit comes after end() has closed the appender. An exception from any file skips
        // it, as does a loss under --strict.
        if (!import.refused())
            transaction.commit();
        return outcome;
    });
}

} // namespace tw::snip
