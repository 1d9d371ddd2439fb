/*
 * Sorts a command's words into operands, flags and option values in one pass from left to right,
 * checked against the options that the command declares. The first word that does not fit ends the
 * pass with a UsageError, so a caller never sees a half-read line. The lookups then work on the
 * sorted result by the option's full name, dashes included.
 */
#include "tools/twsnip/CommandLine.h"

#include <algorithm>

namespace tw::snip {

namespace {

bool contains(const std::vector<QString> &names, const QString &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

bool CommandLine::has(const QString &flag) const
{
    return contains(flags, flag);
}

std::optional<QString> CommandLine::value(const QString &option) const
{
    const auto it = values.find(option);
    if (it == values.end() || it->second.isEmpty())
        return std::nullopt;
    // For a repeatable option this is the last value given; valuesOf() gives them all.
    return it->second.back();
}

QStringList CommandLine::valuesOf(const QString &option) const
{
    const auto it = values.find(option);
    return it == values.end() ? QStringList() : it->second;
}

CommandLine CommandLine::parse(const QStringList &words, const CommandOptions &options,
                               const QString &command)
{
    CommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        // Three kinds of word come here: whatever follows "--", words without two leading dashes,
        // and "--" itself. A lone "-" is an operand, "-x" is refused, and "-x" after "--" is an
        // operand again.
        if (optionsEnded || !word.startsWith(QLatin1String("--")) || word.size() == 2) {
            if (!optionsEnded && word == QLatin1String("--"))
                optionsEnded = true;
            else if (!optionsEnded && word.startsWith(u'-') && word.size() > 1)
                throw UsageError{QStringLiteral("%1 has no option '%2'").arg(command, word)};
            else
                line.operands.append(word);
            continue;
        }
        // Only the first "=" splits the word: "--set=A=B" gives the name "--set" and the value
        // "A=B".
        const qsizetype equals = word.indexOf(u'=');
        const QString name = equals < 0 ? word : word.left(equals);
        if (contains(options.flags, name)) {
            if (equals >= 0)
                throw UsageError{QStringLiteral("%1 takes no value").arg(name)};
            if (!line.has(name))
                line.flags.push_back(name);
            continue;
        }
        if (!contains(options.valued, name) && !contains(options.repeatable, name))
            throw UsageError{QStringLiteral("%1 has no option '%2'").arg(command, name)};
        QString value;
        // The next word is taken whatever it looks like, so in "--output --json" the value is
        // "--json". "--output=" gives an empty value, which counts as given.
        if (equals >= 0)
            value = word.mid(equals + 1);
        else if (i + 1 < words.size())
            value = words[++i];
        else
            throw UsageError{QStringLiteral("%1 needs a value").arg(name)};
        // The lookup creates an empty list at first use, so a list with something in it means that
        // the option came before.
        QStringList &given = line.values[name];
        if (!given.isEmpty() && !contains(options.repeatable, name))
            throw UsageError{QStringLiteral("%1 is given twice").arg(name)};
        given.append(value);
    }
    return line;
}

} // namespace tw::snip
