#include "platform/profile/PrivateProfile.h"

#include "platform/profile/ConfigHome.h"
#include "platform/profile/IniFile.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tw::PrivateProfile {

Copied getString(QStringView section, QStringView key, QStringView defaultValue, int size,
                 const QString &fileName)
{
    Copied copied;
    if (size <= 0)
        return copied;
    QString text = defaultValue.toString();
    if (!fileName.isEmpty()) {
        if (const auto document = IniFile(resolve(fileName)).load()) {
            if (auto value = document->value(section, key))
                text = std::move(*value);
        }
    }
    copied.count = int(std::min<qsizetype>(text.size(), size - 1));
    text.truncate(copied.count);
    copied.text = std::move(text);
    return copied;
}

int writeString(QStringView section, QStringView key, QStringView value, const QString &fileName)
{
    if (fileName.isEmpty())
        return 0;
    const IniFile file(resolve(fileName));
    QString reason;
    if (!file.setValue(section, key, value, &reason)) {
        qCWarning(lcProfile) << "cannot write" << file.path() << reason;
        return 0;
    }
    return 1;
}

QString windowsFolder()
{
    const QString windir = qEnvironmentVariable("WINDIR");
    return windir.isEmpty() ? configHome() + QStringLiteral("/vb4") : windir;
}

QString resolve(const QString &fileName)
{
    const QString path =
        QDir::isAbsolutePath(fileName) ? fileName : windowsFolder() + u'/' + fileName;
    const QFileInfo info(QDir::cleanPath(path));
    return IniFile::locate(info.path(), info.fileName());
}

} // namespace tw::PrivateProfile
