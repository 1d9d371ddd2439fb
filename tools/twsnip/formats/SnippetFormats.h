#pragma once

#include "data/CodeBlock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// Raises PlatformError 321 (Err::InvalidFileFormat) naming `fileName` and, where known, the line
// and what is wrong, for a file that is not in the format at all (bad JSON, bad XML, wrong
// top-level shape, a DOCTYPE). A single bad snippet inside a good file is skipped with a reason.
ImportedSnippets readSnippets(SnippetFormat format, QByteArrayView bytes, const QString &fileName);

// The blocks as a file of the format (UTF-8). `notes` (optional) receives, per block, what the
// format cannot carry; `origin` is the block's description (or "block N", counted from 1).
QByteArray writeSnippets(SnippetFormat format, std::span<const CodeBlock> blocks,
                         std::vector<SkippedSnippet> *notes = nullptr);

} // namespace tw::snip
