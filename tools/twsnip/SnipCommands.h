#pragma once

#include <QString>
#include <QStringList>

namespace tw::snip {

// What a run of `twsnip` printed and how it ended: 0 done, 1 a user error (one line on standard
// error naming the file, block or value at fault), 2 bad usage.
struct Outcome
{
    int status = 0;
    QString out;
    QString err;
};

// Runs `twsnip` with `arguments` (without the program name).
Outcome run(const QStringList &arguments);

} // namespace tw::snip
