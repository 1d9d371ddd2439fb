#include "host/addins/AddinList.h"

#include "platform/profile/IniFile.h"
#include "platform/profile/PrivateProfile.h"

#include <QStringList>

namespace tw::host {

namespace {

constexpr QStringView kSection(u"Add-Ins32");

bool isStartup(const std::optional<QString> &value)
{
    return value && value->trimmed() == QLatin1String("1");
}

// The keys of [Add-Ins32], in file order, from every occurrence of the section.
QStringList keysOfSection(const QByteArray &bytes)
{
    QStringList keys;
    bool inSection = false;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            inSection = close > 0 && QString::fromUtf8(line.sliced(1, close - 1))
                                             .trimmed()
                                             .compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        const QString key = QString::fromUtf8(eq < 0 ? line : line.first(eq)).trimmed();
        if (eq > 0 && !key.isEmpty() && !keys.contains(key, Qt::CaseInsensitive))
            keys.append(key);
    }
    return keys;
}

} // namespace

QString AddinList::path()
{
    return PrivateProfile::resolve(QStringLiteral("VB.INI"));
}

std::vector<AddinList::Entry> AddinList::read(QString *reason)
{
    const std::optional<IniDocument> document = IniFile(path()).load(reason);
    if (!document)
        return {};
    std::vector<Entry> entries;
    for (const QString &key : keysOfSection(document->bytes()))
        entries.push_back({key, isStartup(document->value(kSection, key))});
    return entries;
}

bool AddinList::setLoadAtStartup(const QString &progId, bool load, QString *reason)
{
    const IniFile file(path());
    if (!load) {
        const std::optional<IniDocument> document = file.load(reason);
        if (!document)
            return false;
        if (!isStartup(document->value(kSection, progId)))
            return true;
    }
    return file.setValue(kSection, progId, load ? QStringLiteral("1") : QStringLiteral("0"),
                         reason);
}

} // namespace tw::host
