#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tw {

// The ten names of a temporary file at the local time `now`, in the order they are tried: first
// "ddmmhhmm.yyd" with d the day of the year (05 March 2024 14:07 gives "05031407.2465"), then
// that name with its first character replaced by "0", "1", ... "8".
QStringList TempNameChain(const QDateTime &now);

// The first name of TempNameChain(now) at which nothing yet stands in `folder` (which ends in
// the separator; nothing is inserted between folder and name): an entry of any kind takes a
// name, a folder or a link that leads nowhere included. The empty string when all ten are taken.
// The name is only free at the moment of the test; a file is made safely under it only by an
// exclusive create, which fails when the name was taken meanwhile.
QString UniqueTempName(const QString &folder, const QDateTime &now);
QString UniqueTempName(const QString &folder);

} // namespace tw
