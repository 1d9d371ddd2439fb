#include "tools/twsnip/FileInsertion.h"

#include "platform/ide/source/SourceComponent.h"
#include "platform/runtime/PlatformError.h"

#include <QFileInfo>

namespace tw::snip {

namespace {

std::optional<vbsource::ComponentKind> kindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bas"))
        return vbsource::ComponentKind::Module;
    if (suffix == QLatin1String("cls"))
        return vbsource::ComponentKind::Class;
    if (suffix == QLatin1String("frm"))
        return vbsource::ComponentKind::Form;
    return std::nullopt;
}

PlatformError fileError(int number, const QString &path, const QString &what)
{
    return PlatformError(number, QStringLiteral("%1: %2").arg(path, what));
}

} // namespace

int insertIntoFile(const QString &path, const QString &text)
{
    const std::optional<vbsource::ComponentKind> kind = kindOf(path);
    if (!kind)
        throw fileError(Err::InvalidCall, path,
                        QStringLiteral("not a module, class or form file (.bas, .cls, .frm)"));
    if (!QFileInfo::exists(path))
        throw fileError(Err::FileNotFound, path, QStringLiteral("no such file"));
    vbsource::SourceComponent component(*kind, path);
    QString reason;
    if (!component.load(&reason))
        throw fileError(Err::PathFileAccess, path, reason);
    // What the IDE receives: the text as the insertion writes its file, with a line end.
    const qsizetype position = component.insertAfterDeclarations(text + QStringLiteral("\r\n"));
    if (component.save(&reason) != vbsource::SourceComponent::SaveResult::Saved)
        throw fileError(Err::PathFileAccess, path, reason);
    return int(component.code().left(position).count(u'\n')) + 1;
}

} // namespace tw::snip
