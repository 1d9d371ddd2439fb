#pragma once

#include <QString>
#include <QStringView>

namespace tw::SettingsStore {

// The per-user store of string settings, one INI file per application in
// ${XDG_CONFIG_HOME:-$HOME/.config}/VB and VBA Program Settings, a section per section. Section
// and key names are found without regard to case, and so is the application's file.

// The stored value, or `defaultValue` when the file, the section or the key is missing. Raises
// error 5 for an application name that cannot name a file, and error 75 with a description
// naming the file and the reason when the file exists but cannot be read.
QString read(const QString &application, QStringView section, QStringView key,
             const QString &defaultValue);

// Creates or replaces the entry; the file is replaced whole, other lines kept. Raises error 5
// for names or a value that a file line cannot hold, and error 75 with a description naming
// the file when it cannot be written.
void write(const QString &application, QStringView section, QStringView key, QStringView value);

// The folder of the store and the file of an application.
QString folder();
QString filePath(const QString &application);

} // namespace tw::SettingsStore
