#pragma once

#include "data/CodeBlock.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace tw::test {

// Code block libraries for the tests of bound dialogs, built and read through the engine's own
// connections. Block n: description "Block n", code "first n" CR LF "second n", env 1, "Has
// params" ticked for odd n, par1 "p", "last par1 val" "v<n>".
namespace CodeBlockFile {

// Creates `folder` + "twsnip32.mdb" with `rows` listed blocks followed by `hidden` blocks whose
// env is 2 ("Hidden n"); gives the file's path.
QString create(const QString &folder, int rows, int hidden = 0);
// Those blocks, for a library made otherwise (test::BackendLibrary).
std::vector<CodeBlock> blocks(int rows, int hidden = 0);
// The descriptions of every row in key order, Null shown as "<null>".
QStringList descriptions(const QString &path);
// A field of the row with key `idCode`.
Variant field(const QString &path, int idCode, const QString &name);
// The number of rows `where` selects ("1" for all).
int count(const QString &path, const QString &where = QStringLiteral("1 = 1"));

} // namespace CodeBlockFile

} // namespace tw::test

namespace tw {
// Shows a value in a failed expectation.
void PrintTo(const Variant &value, std::ostream *out);
} // namespace tw
