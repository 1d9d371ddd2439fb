/*
 * Settles which encoding a component takes by a vote among the components of its project.
 * ofProjectBeside() tries the project files of the component's folder in name order, stops at the
 * first that names the component, and hands what each readable component's bytes show to
 * forAscii(), which counts. Nothing is kept between calls: the files are read from disk each time,
 * so edits not yet saved have no say.
 */
#include "platform/ide/source/ProjectEncoding.h"

#include "platform/ide/source/VbpFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace tw::vbsource {

namespace {

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The same file, however the paths spell it.
bool sameFile(const QString &a, const QString &b)
{
    // The canonical path is empty for a file that does not exist; without the check for that, two
    // different missing files would count as the same.
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

TextEncoding ProjectEncoding::forAscii(const std::vector<std::optional<TextEncoding>> &shown)
{
    qsizetype utf8 = 0;
    qsizetype windows1252 = 0;
    for (const std::optional<TextEncoding> &encoding : shown) {
        // An empty optional equals neither value, so a plain ASCII component has no vote: one
        // UTF-8 file among five ASCII ones wins 1 to 0.
        if (encoding == TextEncoding::Utf8)
            ++utf8;
        else if (encoding == TextEncoding::Windows1252)
            ++windows1252;
    }
    return utf8 > windows1252 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::optional<TextEncoding> ProjectEncoding::ofProjectBeside(const QString &path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    const QStringList projects =
        folder.entryList({QStringLiteral("*.vbp")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &projectName : projects) {
        const std::optional<QByteArray> bytes = readAll(folder.filePath(projectName));
        if (!bytes)
            continue;
        // The components as the IDE opens them: each file once.
        const VbpFile project = VbpFile::parse(*bytes);
        QStringList files;
        for (const VbpFile::Entry &entry : project.components()) {
            const QString file = VbpFile::resolve(folder.absolutePath(), entry.relativePath);
            if (!files.contains(file))
                files.append(file);
        }
        if (std::none_of(files.cbegin(), files.cend(),
                         [&](const QString &file) { return sameFile(file, path); }))
            continue;
        std::vector<std::optional<TextEncoding>> shown;
        for (const QString &file : files) {
            if (const std::optional<QByteArray> component = readAll(file))
                shown.push_back(SourceCodec::fileEncoding(*component));
        }
        return forAscii(shown);
    }
    return std::nullopt;
}

} // namespace tw::vbsource
