#include "platform/profile/IniFile.h"

#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace tw {

namespace {

void setReason(QString *reason, const QString &text)
{
    if (reason != nullptr)
        *reason = text;
}

} // namespace

std::optional<IniDocument> IniFile::load(QString *reason) const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return IniDocument();
    if (info.isDir()) {
        setReason(reason, QStringLiteral("it is a folder"));
        return std::nullopt;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        setReason(reason, file.errorString());
        qCDebug(lcProfile) << "cannot read" << m_path << file.errorString();
        return std::nullopt;
    }
    return IniDocument(file.readAll());
}

bool IniFile::setValue(QStringView section, QStringView key, QStringView value,
                       QString *reason) const
{
    if (!IniDocument::canStore(section, key, value)) {
        setReason(reason, QStringLiteral("the section, key or value cannot be held by a line"));
        return false;
    }
    const std::optional<IniDocument> current = load(reason);
    if (!current)
        return false;
    IniDocument changed = *current;
    changed.setValue(section, key, value);
    if (changed.bytes() == current->bytes())
        return true;
    return save(changed, reason);
}

bool IniFile::save(const IniDocument &document, QString *reason) const
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        setReason(reason, QStringLiteral("the folder cannot be created"));
        return false;
    }
    // Replacing the file by renaming would get round its read-only flag; respect the flag.
    if (info.exists() && !info.isWritable()) {
        setReason(reason, QStringLiteral("the file is read-only"));
        return false;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        setReason(reason, file.errorString());
        return false;
    }
    if (file.write(document.bytes()) != document.bytes().size()) {
        setReason(reason, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setReason(reason, file.errorString());
        return false;
    }
    return true;
}

QString IniFile::locate(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    std::sort(entries.begin(), entries.end());
    const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
    return found != entries.cend() ? dir.filePath(*found) : exact;
}

} // namespace tw
