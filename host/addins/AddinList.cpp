#include "host/addins/AddinList.h"

#include "platform/profile/IniFile.h"
#include "platform/profile/PrivateProfile.h"

namespace tw::host {

namespace {

constexpr QStringView kSection(u"Add-Ins32");

bool isStartup(const std::optional<QString> &value)
{
    return value && value->trimmed() == QLatin1String("1");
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
    for (const QString &key : document->keys(kSection))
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
