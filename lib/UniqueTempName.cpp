#include "lib/UniqueTempName.h"

#include "lib/EntryExists.h"

namespace tw {

QStringList TempNameChain(const QDateTime &now)
{
    // The pattern "ddmmhhmm.yyy": "yyy" reads as a two-digit year followed by the day of the year.
    QString name =
        now.toString(QStringLiteral("ddMMHHmm.yy")) + QString::number(now.date().dayOfYear());
    QStringList names{name};
    for (char digit = '0'; digit <= '8'; ++digit) {
        name[0] = QLatin1Char(digit);
        names.append(name);
    }
    return names;
}

QString UniqueTempName(const QString &folder, const QDateTime &now)
{
    const QStringList names = TempNameChain(now);
    for (const QString &name : names) {
        if (!EntryExists(folder + name))
            return name;
    }
    return {};
}

QString UniqueTempName(const QString &folder)
{
    return UniqueTempName(folder, QDateTime::currentDateTime());
}

} // namespace tw
