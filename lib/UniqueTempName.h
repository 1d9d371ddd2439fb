#pragma once

#include <QDateTime>
#include <QString>

namespace tw {

// A file name that does not yet exist in `folder` (which ends in the separator; nothing is
// inserted between folder and name), made from the local time `now` as "ddmmhhmm.yyd" with
// d the day of the year: 05 March 2024 14:07 gives "05031407.2465". When that name is
// taken, its first character is replaced by "0", "1", ... "8" in turn; the empty string when
// all ten names are taken. The name is only free at the moment of the test.
QString UniqueTempName(const QString &folder, const QDateTime &now);
QString UniqueTempName(const QString &folder);

} // namespace tw
