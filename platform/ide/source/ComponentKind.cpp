/*
 * Tells a component file's kind from its suffix through one table, which also supplies the suffix
 * list for messages, so the two cannot drift apart.
 */
#include "platform/ide/source/ComponentKind.h"

#include <QFileInfo>
#include <QStringList>

namespace tw::vbsource {

namespace {

constexpr struct
{
    QLatin1StringView suffix;
    ComponentKind kind;
} kKinds[] = {
    {QLatin1StringView("bas"), ComponentKind::Module},
    {QLatin1StringView("cls"), ComponentKind::Class},
    {QLatin1StringView("frm"), ComponentKind::Form},
    {QLatin1StringView("ctl"), ComponentKind::UserControl},
    {QLatin1StringView("pag"), ComponentKind::PropertyPage},
    {QLatin1StringView("dob"), ComponentKind::UserDocument},
    {QLatin1StringView("dsr"), ComponentKind::Designer},
};

} // namespace

std::optional<ComponentKind> componentKindOfFile(const QString &fileName)
{
    // Only what follows the last dot counts: "Main.old.FRM" gives "FRM" and is a Form, while a
    // name without a dot gives an empty suffix, which matches no entry.
    const QString suffix = QFileInfo(fileName).suffix();
    for (const auto &entry : kKinds) {
        if (suffix.compare(entry.suffix, Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return std::nullopt;
}

QString componentFileSuffixes()
{
    QStringList suffixes;
    for (const auto &entry : kKinds)
        suffixes.append(QLatin1Char('.') + entry.suffix);
    return suffixes.join(QStringLiteral(", "));
}

} // namespace tw::vbsource
