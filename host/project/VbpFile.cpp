#include "host/project/VbpFile.h"

#include "platform/ide/source/SourceCodec.h"

#include <optional>

namespace tw::host {

namespace {

std::optional<vbsource::ComponentKind> kindOf(QStringView key)
{
    static constexpr struct
    {
        QStringView key;
        vbsource::ComponentKind kind;
    } kKinds[] = {
        {u"Form", vbsource::ComponentKind::Form},
        {u"Module", vbsource::ComponentKind::Module},
        {u"Class", vbsource::ComponentKind::Class},
        {u"UserControl", vbsource::ComponentKind::UserControl},
        {u"PropertyPage", vbsource::ComponentKind::PropertyPage},
        {u"UserDocument", vbsource::ComponentKind::UserDocument},
        {u"Designer", vbsource::ComponentKind::Designer},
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
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.sliced(1, text.size() - 2);
    return text;
}

} // namespace

VbpFile VbpFile::parse(const QByteArray &bytes)
{
    VbpFile file;
    const QString text =
        vbsource::SourceCodec::toEditorLineEnds(vbsource::SourceCodec::decodeFile(bytes));
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QStringView key = line.first(eq).trimmed();
        const QString value = line.sliced(eq + 1).trimmed().toString();
        if (key.compare(u"Name", Qt::CaseInsensitive) == 0 && file.m_name.isEmpty()) {
            file.m_name = unquoted(value);
            continue;
        }
        const std::optional<vbsource::ComponentKind> kind = kindOf(key);
        if (!kind || value.isEmpty())
            continue;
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

} // namespace tw::host
