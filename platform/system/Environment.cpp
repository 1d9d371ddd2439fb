#include "platform/system/Environment.h"

#include <QProcessEnvironment>

#include <optional>

namespace tw {

namespace {

std::optional<QString> lookUp(const QProcessEnvironment &environment, const QString &name)
{
    if (environment.contains(name))
        return environment.value(name);
    // Keys come sorted, so the choice among names that differ only in case is stable.
    const QStringList keys = environment.keys();
    for (const QString &key : keys) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return environment.value(key);
    }
    return std::nullopt;
}

} // namespace

QString Environ(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (const std::optional<QString> value = lookUp(environment, name))
        return *value;
    // Here the temporary folder is usually named by TMPDIR, not by TEMP.
    if (name.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
        return environment.value(QStringLiteral("TMPDIR"));
    return {};
}

} // namespace tw
