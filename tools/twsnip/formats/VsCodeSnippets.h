#pragma once

#include "tools/twsnip/formats/SnippetFormats.h"

namespace tw::snip {

struct JsonValue;

// VS Code snippet files (.code-snippets, <language>.json): a JSON object of named snippets
// {"Name": {"prefix", "body", "description", "scope"}}, with comments and trailing commas as
// VS Code accepts them.
ImportedSnippets readVsCode(QByteArrayView bytes, const QString &fileName);
ImportedSnippets readVsCodeDocument(const JsonValue &document, const QString &fileName);
QByteArray writeVsCode(std::span<const CodeBlock> blocks, std::vector<SkippedSnippet> *notes);

// Whether `document` is an object of VS Code snippets: some member is an object with a "body".
bool isVsCodeDocument(const JsonValue &document);

// One snippet body (the text, lines joined by "\n") as a block, for tests and for the reader.
// Raises UnreadableSnippet for a body that has no sensible closest form.
struct UnreadableSnippet
{
    QString reason;
};
ImportedBlock vsCodeBlock(const QString &body, const QString &name);

} // namespace tw::snip
