// twsnip show: one block with its parameters, remembered values and template.
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/SnipLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace tw::snip {

namespace {

// Absent text becomes null, so that a reader can tell it from an empty string.
QJsonValue jsonText(const CodeBlock::Text &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject blockJson(const CodeBlock &block)
{
    // Every parameter gets an entry, even one with neither name nor value, so that the entry at
    // index i is always parameter i + 1.
    QJsonArray parameters;
    for (std::size_t i = 0; i < CodeBlock::ParameterCount; ++i)
        parameters.append(
            QJsonObject{{QStringLiteral("name"), jsonText(block.parNames[i])},
                        {QStringLiteral("lastValue"), jsonText(block.lastValues[i])}});
    return {{QStringLiteral("id"), block.id},
            {QStringLiteral("description"), jsonText(block.description)},
            {QStringLiteral("code"), jsonText(block.code)},
            {QStringLiteral("env"), block.env ? QJsonValue(*block.env) : QJsonValue()},
            {QStringLiteral("hasParams"), block.hasParams},
            {QStringLiteral("parameters"), parameters},
            {QStringLiteral("moduleName"), jsonText(block.moduleName)}};
}

// The plain form leaves out what is not set, where blockJson gives every field.
QString showText(const CodeBlock &block)
{
    QString text =
        QStringLiteral("Block %1: %2\n").arg(block.id).arg(block.description.value_or(QString()));
    bool anyParameter = false;
    for (std::size_t i = 0; i < CodeBlock::ParameterCount; ++i) {
        // A parameter with only a name or only a remembered value is still shown.
        if (!block.parNames[i] && !block.lastValues[i])
            continue;
        // The heading waits for the first parameter shown, so a block without any has no empty
        // section.
        if (!anyParameter)
            text += QStringLiteral("Parameters:\n");
        anyParameter = true;
        // Placeholders count from 1, so index 0 is shown as <#1#>. Name and value go in with one
        // arg() call, which keeps a "%3" inside the name from being replaced by the value.
        text += QStringLiteral("  <#%1#> %2 = %3\n")
                    .arg(i + 1)
                    .arg(block.parNames[i].value_or(QStringLiteral("(no name)")),
                         block.lastValues[i].value_or(QString()));
    }
    if (block.moduleName)
        text += QStringLiteral("Module name <#9#> = %1\n").arg(*block.moduleName);
    // An absent env also differs from 1, so Null counts as hidden and is named as such.
    if (block.env != std::int16_t(1))
        text += QStringLiteral("Hidden from the Insert Code list (env %1)\n")
                    .arg(block.env ? QString::number(*block.env) : QStringLiteral("Null"));
    text += QStringLiteral("Template:\n%1\n").arg(block.code.value_or(QString()));
    return text;
}

} // namespace

Outcome showCommand(const Invocation &run)
{
    return withLibrary(run, [&](SnipLibrary &library) {
        // There is always a first operand: the command table asks for exactly one, and run()
        // checks that before calling.
        const CodeBlock block = library.find(run.line.operands.front());
        if (run.line.has(QStringLiteral("--json")))
            return succeeded(QString::fromUtf8(QJsonDocument(blockJson(block)).toJson()));
        return succeeded(showText(block));
    });
}

} // namespace tw::snip
