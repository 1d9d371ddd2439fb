#include "platform/profile/SettingsStore.h"

#include "platform/profile/ConfigHome.h"
#include "platform/profile/IniFile.h"
#include "platform/runtime/PlatformError.h"

namespace tw::SettingsStore {

namespace {

// The application name becomes a file name: it must not lead out of the store's folder.
void checkApplication(const QString &application)
{
    if (application.isEmpty() || application == u"." || application == u".." ||
        application.contains(u'/') || application.contains(u'\\') || application.contains(QChar(0)))
        throw PlatformError(Err::InvalidCall);
}

} // namespace

QString folder()
{
    return configHome() + QStringLiteral("/VB and VBA Program Settings");
}

QString filePath(const QString &application)
{
    checkApplication(application);
    return IniFile::locate(folder(), application + QStringLiteral(".ini"));
}

QString read(const QString &application, QStringView section, QStringView key,
             const QString &defaultValue)
{
    const IniFile file(filePath(application));
    QString reason;
    const auto document = file.load(&reason);
    // A file that is there but cannot be read holds settings all the same: taking them for
    // missing would have the user choose them again, and a later write replace the file.
    if (!document) {
        throw PlatformError(
            Err::PathFileAccess,
            QStringLiteral("Cannot read the settings file '%1': %2").arg(file.path(), reason));
    }
    return document->value(section, key).value_or(defaultValue);
}

void write(const QString &application, QStringView section, QStringView key, QStringView value)
{
    if (!IniDocument::canStore(section, key, value))
        throw PlatformError(Err::InvalidCall);
    const IniFile file(filePath(application));
    QString reason;
    if (!file.setValue(section, key, value, &reason)) {
        throw PlatformError(
            Err::PathFileAccess,
            QStringLiteral("Cannot write the settings file '%1': %2").arg(file.path(), reason));
    }
}

} // namespace tw::SettingsStore
