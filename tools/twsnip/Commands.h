#pragma once

#include "tools/twsnip/CommandLine.h"
#include "tools/twsnip/SnipCommands.h"

#include <QString>

#include <functional>
#include <optional>

namespace tw::snip {

// One run of a command: the library folder given with --library (else the settings' one), its
// words after the command's name, and where it may show progress while it works.
struct Invocation
{
    std::optional<QString> libraryFolder;
    CommandLine line;
    const Console &console;
};

// An ended command: what it printed, and 0, or 1 with one line naming what was at fault.
Outcome succeeded(QString out, QString err = {});
Outcome failed(const QString &message, QString out = {});

class SnipLibrary;
// Runs `work` on the library the invocation names; an error of either becomes a failed outcome.
Outcome withLibrary(const Invocation &run, const std::function<Outcome(SnipLibrary &)> &work);

Outcome listCommand(const Invocation &run);
Outcome showCommand(const Invocation &run);
Outcome fillCommand(const Invocation &run);
Outcome importCommand(const Invocation &run);
Outcome exportCommand(const Invocation &run);
Outcome checkCommand(const Invocation &run);
Outcome copyCommand(const Invocation &run);
Outcome lspCommand(const Invocation &run);

} // namespace tw::snip
