#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tw::snip {

// What a run of `twsnip` printed and how it ended: 0 done, 1 a user error (one line on standard
// error naming the file, block or value at fault), 2 bad usage.
struct Outcome
{
    int status = 0;
    QString out;
    QString err;
};

// Where a long command shows how far it is while it runs (set on a terminal only), and where it
// says a warning as soon as it has one (set by the program: an import of a large file may have
// more warnings than are worth keeping); without `warning`, warnings come in the outcome's err.
struct Console
{
    std::function<void(const QString &line)> progress;
    std::function<void(const QString &line)> warning;
};

// Runs `twsnip` with `arguments` (without the program name).
Outcome run(const QStringList &arguments, const Console &console = {});

} // namespace tw::snip
