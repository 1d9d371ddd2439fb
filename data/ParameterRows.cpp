#include "data/ParameterRows.h"

#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "platform/database/Recordset.h"

namespace tw {

ParameterRows parameterRows(const ParameterNames &parNames)
{
    ParameterRows rows;
    for (int n = 1; n <= CodeBlock::ParameterCount; ++n) {
        const CodeBlock::Text &name = parNames[std::size_t(n - 1)];
        ParameterRow &row = rows[std::size_t(n - 1)];
        if (name) {
            row.shown = true;
            row.caption = *name;
            row.dataField = CodeBlocksTable::lastParVal(n);
        } else {
            row.boxText = QString();
        }
    }
    return rows;
}

CodeBlock::Text parameterName(const Variant &field)
{
    if (field.isNull())
        return std::nullopt;
    return field.joinText();
}

ParameterNames parameterNames(dao::Recordset &row)
{
    ParameterNames names;
    for (int n = 1; n <= CodeBlock::ParameterCount; ++n)
        names[std::size_t(n - 1)] = parameterName(row.Collect(CodeBlocksTable::par(n)));
    return names;
}

QString moduleNameField()
{
    return CodeBlocksTable::moduleName();
}

ParametersSource parametersSource(const Variant &folderSetting, const Variant &blockKey)
{
    ParametersSource source;
    source.databaseName = DatabaseLocation::databasePath(folderSetting.joinText());
    source.recordSource = CodeBlockSources::parametersPrefix() + blockKey.toDecimalText();
    return source;
}

} // namespace tw
