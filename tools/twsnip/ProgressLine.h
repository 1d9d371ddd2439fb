#pragma once

#include <QString>

namespace tw::snip {

// The percentage of `done` of `total` (0 to 100), the step at which a bar is drawn again.
int percentOf(qint64 done, qint64 total);

// A progress bar as a terminal shows it on one line that each drawing overwrites: "\r", the
// `verb`, a bar of 30 characters, the percentage and "done of total noun", with a line end once
// all is done.
QString progressLine(const QString &verb, qint64 done, qint64 total, const QString &noun);

} // namespace tw::snip
