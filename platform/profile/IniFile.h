#pragma once

#include "platform/profile/IniDocument.h"

#include <QString>

#include <optional>

namespace tw {

// An INI document on disk. Every write replaces the file whole (QSaveFile), so that a crash or a
// failure leaves the old file as it was, and holds a lock beside it (IniFileLock) from reading
// the file to replacing it, so that writers in other processes never undo each other's writes.
// The replacement keeps the old file's owner, group and mode.
class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // The file's text; an empty document when the file does not exist, std::nullopt (with the
    // reason) when it exists but cannot be read.
    std::optional<IniDocument> load(QString *reason = nullptr) const;

    // Sets one value and writes the file, creating its folder when missing. A file that is
    // read-only (for everyone when its mode grants write to nobody) or cannot be read, a file
    // whose owner the replacement could not keep and a value that would not read back exactly
    // are left alone: false, with the reason. Nothing is written when the value is already
    // stored exactly so.
    bool setValue(QStringView section, QStringView key, QStringView value,
                  QString *reason = nullptr) const;

    // The path of the file `name` in `folder`: the exact name when it exists, else the first
    // file (names sorted) whose name differs from it in case only, else the name as given.
    static QString locate(const QString &folder, const QString &name);

private:
    std::optional<IniDocument> changed(QStringView section, QStringView key, QStringView value,
                                       QString *reason) const;
    bool save(const IniDocument &document, QString *reason) const;

    QString m_path;
};

} // namespace tw
