#pragma once

#include <QString>
#include <QStringView>

namespace tw::PrivateProfile {

// What a read copied into the caller's buffer of `size` characters: at most size - 1 of them,
// the last place being the terminating NUL.
struct Copied
{
    QString text;
    int count = 0;
};

// The value of `key` in [`section`] of the profile file, or `defaultValue` when the file, the
// section or the key is missing or the file cannot be read; cut to size - 1 characters.
Copied getString(QStringView section, QStringView key, QStringView defaultValue, int size,
                 const QString &fileName);

// Writes `key`=`value` into [`section`], replacing the file atomically and keeping every other
// line. 1 on success; 0 when the file or its folder cannot be written, the folder cannot be
// created, the file exists but cannot be read, or a name or the value cannot be held by a line.
// A failed write leaves the old file as it was.
int writeString(QStringView section, QStringView key, QStringView value, const QString &fileName);

// The folder where a file named without a folder resolves: $WINDIR when set, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/vb4.
QString windowsFolder();

// The path of a profile file: a relative name is taken in the Windows folder. Since the names
// were case-blind on the original platform, an existing file whose name differs in case only
// is used when no file has the exact name ("vb.ini" serves for "VB.INI").
QString resolve(const QString &fileName);

} // namespace tw::PrivateProfile
