#include "platform/system/DataFilePath.h"

#include "platform/system/PathSeparator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tw {

QString installedDataFolder(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + kPathSeparator + QStringLiteral(TW_DATA_FROM_BIN));
}

QString dataFilePath(const QString &programFolder, const QString &name)
{
    const QString beside = programFolder + kPathSeparator + name;
    if (QFileInfo::exists(beside))
        return beside;
    return installedDataFolder(programFolder) + kPathSeparator + name;
}

QString dataFilePath(const QString &name)
{
    return dataFilePath(QCoreApplication::applicationDirPath(), name);
}

} // namespace tw
