/*
 * Gathers the values for a code block's placeholders, fills its template with them, and works out
 * which typed values to remember. A database row and a CodeBlock yield the same array layout, so
 * processedText need not know the source. savedValues turns dialog input into a set of changes,
 * and withRemembered lays that set over a copy of the block.
 */
#include "data/BlockFilling.h"

#include "data/CodeBlocksTable.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/PlatformError.h"
#include "template/TemplateText.h"

namespace tw::BlockFilling {

namespace {

// Slots count from zero: with eight parameters this is index 8, read by <#9#>.
constexpr std::size_t kModule = CodeBlock::ParameterCount;

Variant valueOf(const CodeBlock::Text &text)
{
    return text ? Variant(*text) : Variant::null();
}

// A box holds Null for an empty text.
CodeBlock::Text boxValue(const QString &typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    return typed;
}

} // namespace

Values valuesOf(dao::Recordset &row)
{
    Values values;
    values[kModule] = row.Collect(CodeBlocksTable::moduleName());
    for (int n = CodeBlock::ParameterCount; n >= 1; --n)
        values[std::size_t(n - 1)] = row.Collect(CodeBlocksTable::lastParVal(n));
    return values;
}

Values valuesOf(const CodeBlock &block)
{
    Values values;
    for (std::size_t i = 0; i < block.lastValues.size(); ++i)
        values[i] = valueOf(block.lastValues[i]);
    values[kModule] = valueOf(block.moduleName);
    return values;
}

QString templateOf(dao::Recordset &row)
{
    return row.Collect(CodeBlocksTable::code()).joinText();
}

QString templateOf(const CodeBlock &block)
{
    return block.code.value_or(QString());
}

QString processedText(const QString &code, const Values &values)
{
    return TemplateText::expand(code, values, TemplateText::kTabWidth);
}

CodeBlockRows::RememberedValues savedValues(const CodeBlock &block, const TypedValues &typed)
{
    CodeBlockRows::RememberedValues saved;
    for (std::size_t i = 0; i < typed.parameters.size(); ++i) {
        // Tested before the name, so an unnamed parameter without typed input raises nothing.
        if (!typed.parameters[i])
            continue;
        if (!block.parNames[i])
            throw PlatformError(Err::InvalidCall,
                                QStringLiteral("parameter %1 of code block %2 has no name: the "
                                               "parameters dialog has no box for it")
                                    .arg(i + 1)
                                    .arg(block.id));
        // A cleared box still sets the entry, with Null inside; an unset entry means no change.
        saved[i] = boxValue(*typed.parameters[i]);
    }
    if (typed.moduleName)
        saved[kModule] = boxValue(*typed.moduleName);
    return saved;
}

CodeBlock withRemembered(CodeBlock block, const CodeBlockRows::RememberedValues &saved)
{
    for (std::size_t i = 0; i < block.lastValues.size(); ++i) {
        // Tests whether an entry is set, not its content: a Null entry replaces an old "Long" with
        // Null.
        if (saved[i])
            block.lastValues[i] = *saved[i];
    }
    if (saved[kModule])
        block.moduleName = *saved[kModule];
    return block;
}

} // namespace tw::BlockFilling
