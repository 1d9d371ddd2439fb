/*
 * Reads the Key=Value lines of a project file into a name and a list of components, and finds the
 * listed files on disk. parse() keeps the first name that is not empty and the lines whose key
 * kindOf() knows; other lines are skipped without an error. It also turns backslashes into
 * slashes, which resolve() relies on, since it splits paths at slashes alone.
 */
#include "platform/ide/source/VbpFile.h"

#include "platform/ide/source/SourceCodec.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace tw::vbsource {

namespace {

std::optional<ComponentKind> kindOf(QStringView key)
{
    static constexpr struct
    {
        QStringView key;
        ComponentKind kind;
    } kKinds[] = {
        {u"Form", ComponentKind::Form},
        {u"Module", ComponentKind::Module},
        {u"Class", ComponentKind::Class},
        {u"UserControl", ComponentKind::UserControl},
        {u"PropertyPage", ComponentKind::PropertyPage},
        {u"UserDocument", ComponentKind::UserDocument},
        {u"Designer", ComponentKind::Designer},
    };
    for (const auto &entry : kKinds) {
        if (key.compare(entry.key, Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return std::nullopt;
}

QString unquoted(QString text)
{
    text = text.trimmed();
    // A lone quote both starts and ends the text; without the size check the slice would get a
    // length of -1.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.sliced(1, text.size() - 2);
    return text;
}

} // namespace

VbpFile VbpFile::parse(const QByteArray &bytes)
{
    VbpFile file;
    const QString text = SourceCodec::toEditorLineEnds(SourceCodec::decodeFile(bytes));
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        // The index is -1 for a line without an equals sign, such as a section heading, and 0 for
        // one with an empty key.
        if (eq <= 0)
            continue;
        const QStringView key = line.first(eq).trimmed();
        const QString value = line.sliced(eq + 1).trimmed().toString();
        if (key.compare(u"Name", Qt::CaseInsensitive) == 0 && file.m_name.isEmpty()) {
            file.m_name = unquoted(value);
            continue;
        }
        const std::optional<ComponentKind> kind = kindOf(key);
        if (!kind || value.isEmpty())
            continue;
        // The whole value is the path until a semicolon is found: "Main.frm" keeps an empty name,
        // while "Module1; src\Module1.bas" gives the name "Module1" and the path
        // "src/Module1.bas".
        Entry entry{*kind, {}, value};
        const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
        if (semicolon >= 0) {
            entry.name = value.first(semicolon).trimmed();
            entry.relativePath = value.sliced(semicolon + 1).trimmed();
        }
        entry.relativePath = unquoted(entry.relativePath);
        entry.relativePath.replace(QLatin1Char('\\'), QLatin1Char('/'));
        file.m_components.push_back(entry);
    }
    return file;
}

QString VbpFile::resolve(const QString &folder, const QString &relativePath)
{
    QString current = folder;
    const QStringList parts = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString next = QDir(current).filePath(part);
        // On a case-sensitive file system "Src" may be stored as "src", so each part that is not
        // found as written is looked up without regard to case. The first match in name order
        // wins. A part without a match keeps its spelling, so the result can be a path that does
        // not exist, and callers must expect that.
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

} // namespace tw::vbsource
