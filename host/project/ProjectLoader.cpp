#include "host/project/ProjectLoader.h"

#include "host/project/VbpFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tw::host {

namespace {

std::optional<vbsource::ComponentKind> kindOfFile(const QString &fileName)
{
    static constexpr struct
    {
        QLatin1StringView suffix;
        vbsource::ComponentKind kind;
    } kKinds[] = {
        {QLatin1StringView("bas"), vbsource::ComponentKind::Module},
        {QLatin1StringView("cls"), vbsource::ComponentKind::Class},
        {QLatin1StringView("frm"), vbsource::ComponentKind::Form},
        {QLatin1StringView("ctl"), vbsource::ComponentKind::UserControl},
        {QLatin1StringView("pag"), vbsource::ComponentKind::PropertyPage},
        {QLatin1StringView("dob"), vbsource::ComponentKind::UserDocument},
        {QLatin1StringView("dsr"), vbsource::ComponentKind::Designer},
    };
    const QString suffix = QFileInfo(fileName).suffix();
    for (const auto &entry : kKinds) {
        if (suffix.compare(entry.suffix, Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return std::nullopt;
}

// A component in plain ASCII is written in the encoding that the project's other components
// show (the most of them; Windows-1252, Visual Basic's own, on a tie or when none shows one).
void assumeProjectEncoding(const Project &project)
{
    qsizetype utf8 = 0;
    qsizetype windows1252 = 0;
    for (const auto &component : project.components()) {
        if (!component->encodingIsKnown())
            continue;
        if (component->encoding() == vbsource::TextEncoding::Utf8)
            ++utf8;
        else
            ++windows1252;
    }
    const vbsource::TextEncoding encoding =
        utf8 > windows1252 ? vbsource::TextEncoding::Utf8 : vbsource::TextEncoding::Windows1252;
    for (const auto &component : project.components())
        component->assumeEncoding(encoding);
}

// Loads the component; a file that cannot be read is reported and left out.
void addComponent(Project &project, QStringList &problems, vbsource::ComponentKind kind,
                  const QString &path, const QString &name, const QString &shownName)
{
    auto component = std::make_shared<vbsource::SourceComponent>(kind, path, name);
    QString reason;
    if (component->load(&reason))
        project.add(std::move(component));
    else
        problems.append(QStringLiteral("%1: %2").arg(shownName, reason));
}

} // namespace

QString ProjectLoader::resolve(const QString &folder, const QString &relativePath)
{
    QString current = folder;
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString next = QDir(current).filePath(part);
        if (!QFileInfo::exists(next)) {
            const QStringList entries = QDir(current).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = QDir(current).filePath(entry);
                    break;
                }
            }
        }
        current = next;
    }
    return current;
}

ProjectLoader::Result ProjectLoader::open(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return openFolder(info.absoluteFilePath());
    if (!info.exists())
        return {nullptr, {QStringLiteral("%1: the file was not found").arg(path)}};
    return openProjectFile(info.absoluteFilePath());
}

ProjectLoader::Result ProjectLoader::openProjectFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {nullptr, {QStringLiteral("%1: %2").arg(path, file.errorString())}};
    const VbpFile vbp = VbpFile::parse(file.readAll());
    const QFileInfo info(path);
    const QString name = vbp.name().isEmpty() ? info.completeBaseName() : vbp.name();

    Result result{std::make_shared<Project>(name, path), {}};
    QStringList seen;
    for (const VbpFile::Entry &entry : vbp.components()) {
        const QString componentPath = resolve(info.absolutePath(), entry.relativePath);
        if (seen.contains(componentPath))
            continue;
        seen.append(componentPath);
        addComponent(*result.project, result.problems, entry.kind, componentPath, entry.name,
                     entry.relativePath);
    }
    assumeProjectEncoding(*result.project);
    return result;
}

ProjectLoader::Result ProjectLoader::openFolder(const QString &path)
{
    const QDir dir(path);
    Result result{std::make_shared<Project>(dir.dirName(), path), {}};
    const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &fileName : files) {
        if (const std::optional<vbsource::ComponentKind> kind = kindOfFile(fileName))
            addComponent(*result.project, result.problems, *kind, dir.filePath(fileName), {},
                         fileName);
    }
    assumeProjectEncoding(*result.project);
    return result;
}

} // namespace tw::host
