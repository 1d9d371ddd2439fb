#pragma once

#include "tools/twsnip/formats/SnippetFormats.h"

namespace tw::snip {

struct JsonValue;

// VS Code snippet files (.code-snippets, <language>.json): a JSON object of named snippets
// {"Name": {"prefix", "body", "description", "scope"}}, with comments and trailing commas as
// VS Code accepts them.
// Read as a stream: the file is parsed twice, once for the names (a later snippet of a name
// replaces an earlier one) and once for the snippets.
void readVsCode(QByteArrayView bytes, const QString &fileName, const SnippetReceiver &to);
QByteArray writeVsCode(std::span<const CodeBlock> blocks, std::vector<SkippedSnippet> *notes);

// Whether `value`, a member of the top-level object, is a VS Code snippet: an object with a
// "body".
bool isVsCodeSnippet(const JsonValue &value);

// One snippet body (the text, lines joined by "\n") as a block, for tests and for the reader.
// Raises UnreadableSnippet for a body that has no sensible closest form.
struct UnreadableSnippet
{
    QString reason;
};
ImportedBlock vsCodeBlock(const QString &body, const QString &name);

} // namespace tw::snip
