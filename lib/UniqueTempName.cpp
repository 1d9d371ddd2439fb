#include "lib/UniqueTempName.h"

#include "lib/FileExists.h"

namespace tw {

namespace {

// The pattern "ddmmhhmm.yyy": "yyy" reads as a two-digit year followed by the day of the year.
QString formattedName(const QDateTime &now)
{
    const QDate date = now.date();
    return now.toString(QStringLiteral("ddMMHHmm.yy")) + QString::number(date.dayOfYear());
}

} // namespace

QString UniqueTempName(const QString &folder, const QDateTime &now)
{
    QString name = formattedName(now);
    if (FileExists(folder + name) == 0)
        return name;
    for (char digit = '0'; digit <= '8'; ++digit) {
        name[0] = QLatin1Char(digit);
        if (FileExists(folder + name) == 0)
            return name;
    }
    return {};
}

QString UniqueTempName(const QString &folder)
{
    return UniqueTempName(folder, QDateTime::currentDateTime());
}

} // namespace tw
