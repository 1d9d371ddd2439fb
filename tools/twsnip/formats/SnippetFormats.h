#pragma once

#include "data/CodeBlock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace tw::snip {

// The snippet files that `twsnip import` reads and `twsnip export` writes: our own lossless
// JSON, VS Code snippet files and JetBrains live template sets. Pure conversion: no database.
enum class SnippetFormat { Twsnip, VsCode, JetBrains };

// "twsnip", "vscode", "jetbrains" (without regard to case); nullopt for any other name.
std::optional<SnippetFormat> formatNamed(QStringView name);
QString formatName(SnippetFormat format);

// The format a file is in, from its content first (a JSON object with our own marker, a JSON
// object of snippets, a <templateSet> document), then from its name (.twsnip and .twsnip.json
// ours, .code-snippets and other .json VS Code, .xml JetBrains); nullopt when neither tells.
std::optional<SnippetFormat> detectFormat(const QString &fileName, QByteArrayView bytes);

// The format an export to `fileName` writes when none is given: .twsnip and .twsnip.json ours,
// .code-snippets and other .json VS Code, .xml JetBrains, anything else ours.
SnippetFormat exportFormatFor(const QString &fileName);

struct ImportedBlock
{
    CodeBlock block;    // id 0
    QString origin;     // how the user knows the block in the file: the snippet's name or key
    QStringList losses; // why the block is not exactly what the file says; empty when exact
};

struct SkippedSnippet
{
    QString origin;
    QString reason;

    friend bool operator==(const SkippedSnippet &, const SkippedSnippet &) = default;
};

struct ImportedSnippets
{
    std::vector<ImportedBlock> blocks;   // in file order
    std::vector<SkippedSnippet> skipped; // snippets that have no sensible closest form
};

// Where the snippets of a file go while it is read, one at a time in file order, so that memory
// does not grow with their number. `progress` (optional) hears how much of the file is read.
struct SnippetReceiver
{
    std::function<void(ImportedBlock &&block)> block;
    std::function<void(SkippedSnippet &&skipped)> skipped;
    std::function<void(qint64 done, qint64 total)> progress;
};

// Raises PlatformError 321 (Err::InvalidFileFormat) naming `fileName` and, where known, the line
// and what is wrong, for a file that is not in the format at all (bad JSON, bad XML, wrong
// top-level shape, a DOCTYPE). A single bad snippet inside a good file is skipped with a reason.
// A file found bad part way through has handed on the snippets before the fault.
void streamSnippets(SnippetFormat format, QByteArrayView bytes, const QString &fileName,
                    const SnippetReceiver &to);
// The same, every snippet kept.
ImportedSnippets readSnippets(SnippetFormat format, QByteArrayView bytes, const QString &fileName);

// The description of a snippet that has no name: its prefix, else the first line of its text
// that is not blank, else "snippet N" (`index` from 0).
QString descriptionForUnnamed(const QString &prefix, QStringView text, std::size_t index);

// The blocks as a file of the format (UTF-8). `notes` (optional) receives, per block, what the
// format cannot carry; `origin` is the block's description (or "block N", counted from 1).
QByteArray writeSnippets(SnippetFormat format, std::span<const CodeBlock> blocks,
                         std::vector<SkippedSnippet> *notes = nullptr);

} // namespace tw::snip
