#include "host/project/ProjectLoader.h"

#include "platform/ide/source/ProjectEncoding.h"
#include "platform/ide/source/VbpFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace tw::host {

namespace {

// A component in plain ASCII is written in the encoding that the project's other components
// show, as Visual Basic's IDE decides it.
void assumeProjectEncoding(const Project &project)
{
    std::vector<std::optional<vbsource::TextEncoding>> shown;
    for (const auto &component : project.components()) {
        shown.push_back(component->encodingIsKnown()
                            ? std::optional<vbsource::TextEncoding>(component->encoding())
                            : std::nullopt);
    }
    const vbsource::TextEncoding encoding = vbsource::ProjectEncoding::forAscii(shown);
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
    const vbsource::VbpFile vbp = vbsource::VbpFile::parse(file.readAll());
    const QFileInfo info(path);
    const QString name = vbp.name().isEmpty() ? info.completeBaseName() : vbp.name();

    Result result{std::make_shared<Project>(name, path), {}};
    QStringList seen;
    for (const vbsource::VbpFile::Entry &entry : vbp.components()) {
        const QString componentPath =
            vbsource::VbpFile::resolve(info.absolutePath(), entry.relativePath);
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
        if (const std::optional<vbsource::ComponentKind> kind =
                vbsource::componentKindOfFile(fileName))
            addComponent(*result.project, result.problems, *kind, dir.filePath(fileName), {},
                         fileName);
    }
    assumeProjectEncoding(*result.project);
    return result;
}

} // namespace tw::host
