#pragma once

#include "tools/twsnip/formats/SnippetFormats.h"

namespace tw::snip {

// JetBrains live template sets: <templateSet group="..."> of <template name value description>
// with <variable name expression defaultValue alwaysStopAt/> and a <context>. A DOCTYPE is
// refused, so that no entity of the file's own can expand.
void readJetBrains(QByteArrayView bytes, const QString &fileName, const SnippetReceiver &to);
QByteArray writeJetBrains(std::span<const CodeBlock> blocks, std::vector<SkippedSnippet> *notes);

// Whether the first element of `bytes` is a <templateSet>.
bool isJetBrainsDocument(QByteArrayView bytes);

// A template's value with its variables as a block, for tests and for the reader.
struct JetBrainsVariable
{
    QString name;
    QString expression;
    QString defaultValue;
    bool alwaysStopAt = true;
};
ImportedBlock jetBrainsBlock(const QString &value, const std::vector<JetBrainsVariable> &variables,
                             const QString &description, const QString &origin);

} // namespace tw::snip
