#pragma once

#include "tools/twsnip/formats/SnippetFormats.h"

namespace tw::snip {

// Our own file: {"format": "twsnip", "version": 1, "blocks": [...]}, every field of every block
// as it is (Null as null, env as its number or null). The id is written for information; an
// import gives new ones.
// Read as a stream: the blocks are handed on as they are read.
void readTwsnip(QByteArrayView bytes, const QString &fileName, const SnippetReceiver &to);
QByteArray writeTwsnip(std::span<const CodeBlock> blocks);

// Whether `document` carries our marker.
struct JsonValue;
bool isTwsnipDocument(const JsonValue &document);

} // namespace tw::snip
