#include "tools/twsnip/SnipCommands.h"

#include "tools/twsnip/SnipLibrary.h"

#include "platform/runtime/PlatformError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace tw::snip {

namespace {

struct Command
{
    const char *name;
    const char *usage;
    const char *summary;
    const char *details;
};

const Command kCommands[] = {
    {"list", "twsnip list [--json]", "list the code blocks as Insert Code lists them",
     "Prints the code blocks that the Insert Code dialog lists, in its order: the id, a tab and\n"
     "the description on each line; with --json, an array of {\"id\", \"description\"}.\n"},
    {"show", "twsnip show BLOCK [--json]",
     "show a block's template, parameters and remembered values",
     "BLOCK is an id, or a description (without regard to case) or a part of one that names one\n"
     "block only. Prints the description, the parameters with the values last used for them,\n"
     "the module name and the template; with --json, every field.\n"},
    {"help", "twsnip help [COMMAND]", "show this help, or a command's", ""},
};

const QString kGeneralHelp = QStringLiteral(
    "Usage: twsnip [--library FOLDER] COMMAND [ARGUMENTS]\n"
    "       twsnip --version\n\n"
    "Works on the code block library of Tarrowind Snipvault: the one the add-in's settings name\n"
    "(its Options dialog), or the one in FOLDER.\n\nCommands:\n");

QString generalHelp()
{
    QString text = kGeneralHelp;
    for (const Command &command : kCommands)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QString::fromUtf8(command.name), -6)
                    .arg(QString::fromUtf8(command.summary));
    text += QStringLiteral("\nExit status: 0 done, 1 an error (said on standard error), 2 bad "
                           "usage.\n");
    return text;
}

const Command *findCommand(const QString &name)
{
    for (const Command &command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

Outcome usageError(const QString &text)
{
    return {2, {}, QStringLiteral("twsnip: %1\nSee 'twsnip help'.\n").arg(text)};
}

QJsonValue jsonText(const CodeBlock::Text &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject blockJson(const CodeBlock &block)
{
    QJsonArray parameters;
    for (int i = 0; i < CodeBlock::ParameterCount; ++i)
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

QString showText(const CodeBlock &block)
{
    QString text =
        QStringLiteral("Block %1: %2\n").arg(block.id).arg(block.description.value_or(QString()));
    bool anyParameter = false;
    for (int i = 0; i < CodeBlock::ParameterCount; ++i) {
        if (!block.parNames[i] && !block.lastValues[i])
            continue;
        if (!anyParameter)
            text += QStringLiteral("Parameters:\n");
        anyParameter = true;
        text += QStringLiteral("  <#%1#> %2 = %3\n")
                    .arg(i + 1)
                    .arg(block.parNames[i].value_or(QStringLiteral("(no name)")),
                         block.lastValues[i].value_or(QString()));
    }
    if (block.moduleName)
        text += QStringLiteral("Module name <#9#> = %1\n").arg(*block.moduleName);
    if (block.env != std::int16_t(1))
        text += QStringLiteral("Hidden from the Insert Code list (env %1)\n")
                    .arg(block.env ? QString::number(*block.env) : QStringLiteral("Null"));
    text += QStringLiteral("Template:\n%1\n").arg(block.code.value_or(QString()));
    return text;
}

} // namespace

Outcome run(const QStringList &arguments)
{
    std::optional<QString> folder;
    QStringList words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--library")) {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("--library needs a folder"));
            folder = arguments[++i];
        } else {
            words.append(arguments[i]);
        }
    }
    if (words.isEmpty() || words.front() == QLatin1String("--help") ||
        words.front() == QLatin1String("-h"))
        return {words.isEmpty() ? 2 : 0, words.isEmpty() ? QString() : generalHelp(),
                words.isEmpty() ? generalHelp() : QString()};
    if (words.front() == QLatin1String("--version"))
        return {0, QStringLiteral("twsnip %1\n").arg(QStringLiteral(TW_VERSION)), {}};

    const QString name = words.takeFirst();
    const Command *command = findCommand(name);
    if (!command)
        return usageError(QStringLiteral("'%1' is not a twsnip command").arg(name));
    const bool json = words.removeAll(QStringLiteral("--json")) > 0;
    for (const QString &word : std::as_const(words)) {
        if (word.startsWith(u'-') && word.size() > 1)
            return usageError(QStringLiteral("%1 has no option '%2'").arg(name, word));
    }

    if (name == QLatin1String("help")) {
        if (words.isEmpty())
            return {0, generalHelp(), {}};
        const Command *about = findCommand(words.front());
        if (!about || words.size() > 1)
            return usageError(QStringLiteral("no help on '%1'").arg(words.join(u' ')));
        return {0,
                QStringLiteral("Usage: %1\n\n%2")
                    .arg(QString::fromUtf8(about->usage), QString::fromUtf8(about->details)),
                {}};
    }
    const int expected = name == QLatin1String("show") ? 1 : 0;
    if (words.size() != expected)
        return usageError(QStringLiteral("usage: %1").arg(QString::fromUtf8(command->usage)));

    try {
        SnipLibrary library(libraryPath(folder));
        if (name == QLatin1String("list")) {
            const std::vector<CodeBlockEntry> entries = library.listed();
            if (json) {
                QJsonArray array;
                for (const CodeBlockEntry &entry : entries)
                    array.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                             {QStringLiteral("description"), entry.text}});
                return {0, QString::fromUtf8(QJsonDocument(array).toJson()), {}};
            }
            QString out;
            for (const CodeBlockEntry &entry : entries)
                out += QStringLiteral("%1\t%2\n").arg(entry.id).arg(entry.text);
            return {0, out, {}};
        }
        const CodeBlock block = library.find(words.front());
        if (json)
            return {0, QString::fromUtf8(QJsonDocument(blockJson(block)).toJson()), {}};
        return {0, showText(block), {}};
    } catch (...) {
        return {1, {}, QStringLiteral("twsnip: %1\n").arg(caughtError().description())};
    }
}

} // namespace tw::snip
