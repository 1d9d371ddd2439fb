#pragma once

#include <QString>

namespace tw {

// Where the programs find the files they ship with (the help file, the sample project): beside
// the executable in a build tree, else in the installed data folder. The one place that rule
// lives.

// The installed data folder as seen from `programFolder`: the configured data folder
// ("<prefix>/share/tarrowind-snipvault") reached from the configured program folder
// ("<prefix>/bin") by a relative path, so that an installed tree moved elsewhere (a package
// unpacked into a scratch root) still finds its own data.
QString installedDataFolder(const QString &programFolder);

// `name` (a file or a folder) beside the program when it is there: `programFolder`, the
// separator and `name`, as they are. Otherwise `name` in installedDataFolder(), whether or not it
// exists there, so that a message about a missing file names the place it belongs.
QString dataFilePath(const QString &programFolder, const QString &name);

// The same for the running program's folder (QCoreApplication::applicationDirPath()).
QString dataFilePath(const QString &name);

} // namespace tw
