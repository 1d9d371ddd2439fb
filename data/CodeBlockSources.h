#pragma once

#include <QString>

#include <QStringList>

#include <cstdint>
#include <span>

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

// The rows of the keys `ids` (one at least): for a tool that shows a few blocks of a large library
// without reading the rest; no dialog runs it.
inline QString keys(std::span<const std::int32_t> ids)
{
    QStringList list;
    list.reserve(qsizetype(ids.size()));
    for (const std::int32_t id : ids)
        list << QString::number(id);
    return QStringLiteral("select * from [codeblocks] where [id code] in (%1)").arg(list.join(u','));
}

} // namespace CodeBlockSources

} // namespace tw
