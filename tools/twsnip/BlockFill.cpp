/*
 * Fills one block's template with the values a user gives and, if asked, remembers them in the
 * block's row. The row is read anew, the settings are matched to its named parameters, and the
 * merged values go both to the row and to the template expansion. When values are remembered, one
 * transaction spans all this and is committed last, after the caller has used the text, so an
 * error on the way leaves the row as it was.
 */
#include "tools/twsnip/BlockFill.h"

#include "tools/twsnip/CommandLine.h"
#include "tools/twsnip/TemplateProblems.h"

#include "data/BlockFilling.h"
#include "data/CodeBlockRows.h"
#include "platform/database/Transaction.h"
#include "platform/runtime/PlatformError.h"

#include <array>
#include <optional>

namespace tw::snip {

namespace {

PlatformError blockError(const CodeBlock &block, const QString &what)
{
    return PlatformError(Err::InvalidCall, QStringLiteral("%1: %2").arg(blockLabel(block), what));
}

// The parameter (0-7) that `key` names among those the dialog shows boxes for.
std::size_t parameterIndex(const CodeBlock &block,
                           const std::array<CodeBlock::Text, CodeBlock::ParameterCount> &names,
                           const QString &key)
{
    // A key that reads as a number is always a position, even if some parameter has that number as
    // its name. "4" gives index 3.
    bool isNumber = false;
    const int number = key.toInt(&isNumber);
    if (isNumber) {
        if (number < 1 || number > CodeBlock::ParameterCount)
            throw blockError(block, QStringLiteral("there is no parameter %1; parameters are "
                                                   "numbered 1 to 8 (--module sets <#9#>)")
                                        .arg(key));
        if (!names[std::size_t(number - 1)])
            throw blockError(block,
                             QStringLiteral("parameter %1 has no name, so the parameters dialog "
                                            "does not ask for it")
                                 .arg(number));
        return std::size_t(number - 1);
    }
    // Two passes, exact case first. With parameters "Name" and "NAME", the key "Name" finds the
    // first at once, while "name" matches both in the second pass and is refused as ambiguous.
    std::optional<std::size_t> found;
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!names[i] || names[i]->compare(key, cs) != 0)
                continue;
            if (found)
                throw blockError(block, QStringLiteral("more than one parameter is named '%1'; "
                                                       "give its number")
                                            .arg(key));
            found = i;
        }
        // Tested only after a full pass, so that a second match in the same pass is noticed first.
        if (found)
            return *found;
    }
    // Builds the list for the message, such as "1 'Name', 3 'City'", with the numbers the user can
    // type.
    QStringList known;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i])
            known.append(QStringLiteral("%1 '%2'").arg(i + 1).arg(*names[i]));
    }
    throw blockError(block,
                     known.isEmpty()
                         ? QStringLiteral("it has no parameter '%1'; it asks for none").arg(key)
                         : QStringLiteral("it has no parameter '%1'; it asks for %2")
                               .arg(key, known.join(QStringLiteral(", "))));
}

} // namespace

QString blockLabel(const CodeBlock &block)
{
    return QStringLiteral("block %1 '%2'").arg(block.id).arg(block.description.value_or(QString()));
}

QString fillBlock(dao::Database &database, const CodeBlock &block, const FillValues &values,
                  bool remember, const std::function<void(const QString &)> &use)
{
    // The values are remembered only once the text has been used: a fill that fails changes
    // nothing. The row is read within the transaction, so that what is written is what was read.
    std::optional<dao::Transaction> saving;
    // Without `remember` no transaction is opened and nothing is written.
    if (remember)
        saving.emplace(database);
    // Names, template and old values come from this row; the caller's `block` gives the id and is
    // used in messages.
    const std::optional<CodeBlock> row = CodeBlockRows::readBlock(database, block.id);
    if (!row)
        throw blockError(block, QStringLiteral("it is no longer in the library"));

    BlockFilling::TypedValues typed;
    // The settings as typed, by parameter index. "1=a" and "Name=b" can mean the same parameter;
    // the second then finds the entry taken and the message quotes both.
    std::array<std::optional<QString>, CodeBlock::ParameterCount> given;
    for (const auto &[key, value] : values.parameters) {
        const std::size_t index = parameterIndex(block, row->parNames, key);
        const QString setting = key + u'=' + value;
        // parNames[index] has a value here, because parameterIndex returns only parameters with a
        // name.
        if (given[index])
            throw UsageError{QStringLiteral("--set gives parameter %1 '%2' twice: '%3' and '%4'")
                                 .arg(index + 1)
                                 .arg(*row->parNames[index], *given[index], setting)};
        given[index] = setting;
        typed.parameters[index] = value;
    }
    typed.moduleName = values.moduleName;
    const CodeBlockRows::RememberedValues saved = BlockFilling::savedValues(*row, typed);
    // Written before the template is filled, yet not final: the errors below leave the function
    // without reaching the commit.
    if (remember)
        CodeBlockRows::rememberValues(database, block.id, saved);

    const QString code = BlockFilling::templateOf(*row);
    if (code.isEmpty())
        throw blockError(block, QStringLiteral("its template is empty: there is nothing to fill"));
    // The saved values are laid over the row in memory, so the text comes out the same whether or
    // not they are remembered.
    const BlockFilling::Values filling =
        BlockFilling::valuesOf(BlockFilling::withRemembered(*row, saved));
    QString text;
    try {
        text = BlockFilling::processedText(code, filling);
    } catch (const PlatformError &error) {
        // The error number is kept and only the description is replaced, so callers can still tell
        // the errors apart.
        throw PlatformError(error.number(), fillErrorMessage(block, code, error.number(),
                                                             error.description()));
    }
    // Has to stay before the commit: if `use` raises, the new values are not kept.
    if (use)
        use(text);
    if (saving)
        saving->commit();
    return text;
}

} // namespace tw::snip
