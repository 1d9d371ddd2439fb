#pragma once

#include "platform/profile/IniDocument.h"

#include <QString>

#include <optional>

namespace tw {

// An INI document on disk. Every write replaces the file whole (QSaveFile), so that a crash or a
// failure leaves the old file as it was.
class IniFile
{
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // The file's text; an empty document when the file does not exist, std::nullopt (with the
    // reason) when it exists but cannot be read.
    std::optional<IniDocument> load(QString *reason = nullptr) const;

    // Sets one value and writes the file, creating its folder when missing. A file that is
    // read-only or cannot be read is left alone: false, with the reason. Nothing is written
    // when the value is already stored exactly so.
    bool setValue(QStringView section, QStringView key, QStringView value,
                  QString *reason = nullptr) const;

    // The path of the file `name` in `folder`: the exact name when it exists, else the first
    // file (names sorted) whose name differs from it in case only, else the name as given.
    static QString locate(const QString &folder, const QString &name);

private:
    bool save(const IniDocument &document, QString *reason) const;

    QString m_path;
};

} // namespace tw
