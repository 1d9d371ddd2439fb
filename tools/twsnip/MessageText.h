#pragma once

#include <QString>
#include <QStringView>

namespace tw::snip {

// "1 block", "2 blocks": a count with its noun as a user reads it.
QString counted(qint64 count, const QString &singular, const QString &plural);

// Text from a user's file as a message shows it: control characters (C0, DEL, C1) as "\x1b" or
// "\u009b", so that a file cannot move the cursor, recolour or retitle the terminal. With
// `keepLineEnds`, "\n" stays a line end (for a message of several lines).
QString shownText(QStringView text, bool keepLineEnds = false);

} // namespace tw::snip
