#pragma once

#include <QString>

#include <cstdint>

namespace tw {

// The record sources that the system runs on the code block table: the dialogs run the first
// three, and there are no others. They run exactly as written here, brackets included.
namespace CodeBlockSources {

// The Insert Code list, opened on the connect object's database.
inline QString insertCodeList()
{
    return QStringLiteral("select * from [codeblocks] where [env]=1");
}
// The record source of the code block editor's data control.
inline QString editor()
{
    return QStringLiteral("select * from [codeblocks] where env=1");
}
// The record source of the parameters dialog's data control: the prefix followed directly by
// the block's key in decimal.
inline QString parametersPrefix()
{
    return QStringLiteral("select * from [codeblocks] where [id code] = ");
}
inline QString parameters(std::int32_t idCode)
{
    return parametersPrefix() + QString::number(idCode);
}

// Every row of the table, listed or not, in key order: for reading a whole library (export,
// tools and tests); no dialog runs it.
inline QString wholeTable()
{
    return QStringLiteral("select * from [codeblocks] order by [id code]");
}

} // namespace CodeBlockSources

} // namespace tw
