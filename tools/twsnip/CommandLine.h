#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tw::snip {

// The options one command takes: flags stand alone, valued options take the next word (or the
// text after "=").
struct CommandOptions
{
    std::vector<QString> flags;
    std::vector<QString> valued;
    std::vector<QString> repeatable; // valued options that may be given more than once
};

// A command's words after its name, sorted into operands and options.
struct CommandLine
{
    QStringList operands;
    std::vector<QString> flags;
    std::map<QString, QStringList> values; // each valued option's values, in order

    bool has(const QString &flag) const;
    std::optional<QString> value(const QString &option) const;
    QStringList valuesOf(const QString &option) const;

    // Raises UsageError for an option the command does not take, a valued option without its
    // value, or one given twice that may be given once. "--" ends the options.
    static CommandLine parse(const QStringList &words, const CommandOptions &options,
                             const QString &command);
};

// Bad usage: the message said before "See 'twsnip help'" and status 2.
struct UsageError
{
    QString message;
};

} // namespace tw::snip
