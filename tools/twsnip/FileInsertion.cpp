/*
 * Puts a text into a component file and can take it out again. The constructor does every check
 * that needs no change to the file and keeps the bytes as loaded; insert() changes the component
 * and saves it; restore() writes the kept bytes back, but only after a save that succeeded.
 */
#include "tools/twsnip/FileInsertion.h"

#include "platform/ide/source/ProjectEncoding.h"
#include "platform/runtime/PlatformError.h"

#include <QFileInfo>
#include <QSaveFile>

namespace tw::snip {

namespace {

PlatformError fileError(int number, const QString &path, const QString &what)
{
    return PlatformError(number, QStringLiteral("%1: %2").arg(path, what));
}

// Called while m_component is being constructed, so a path of the wrong kind is refused before the
// constructor's body looks for the file.
vbsource::ComponentKind kindOf(const QString &path)
{
    const std::optional<vbsource::ComponentKind> kind = vbsource::componentKindOfFile(path);
    if (!kind)
        throw fileError(Err::InvalidCall, path,
                        QStringLiteral("not a Visual Basic component file (%1)")
                            .arg(vbsource::componentFileSuffixes()));
    return *kind;
}

} // namespace

FileInsertion::FileInsertion(const QString &path) : m_component(kindOf(path), path)
{
    // Tested apart from load() so that a missing file gets its own error number instead of the
    // general access error.
    if (!QFileInfo::exists(path))
        throw fileError(Err::FileNotFound, path, QStringLiteral("no such file"));
    QString reason;
    if (!m_component.load(&reason))
        throw fileError(Err::PathFileAccess, path, reason);
    if (m_component.isReadOnly())
        throw fileError(Err::PathFileAccess, path, QStringLiteral("the file is read-only"));
    m_loaded = *m_component.fileBytes(); // unchanged: the bytes as read
    if (!m_component.encodingIsKnown()) {
        if (const auto encoding = vbsource::ProjectEncoding::ofProjectBeside(path))
            m_component.assumeEncoding(*encoding);
    }
}

int FileInsertion::insert(const QString &text)
{
    // What the IDE receives: the text as the insertion writes its file, with a line end.
    const qsizetype position = m_component.insertAfterDeclarations(text + QStringLiteral("\r\n"));
    QString reason;
    // When the save fails, m_written stays false and a later restore() leaves the file alone.
    if (m_component.save(&reason) != vbsource::SourceComponent::SaveResult::Saved)
        throw fileError(Err::PathFileAccess, m_component.filePath(), reason);
    m_written = true;
    return m_component.fileLine(position);
}

QString FileInsertion::restore()
{
    if (!m_written)
        return {};
    QSaveFile file(m_component.filePath());
    // Lets the file be written directly where no temporary file can be created beside it, at the
    // price of the atomic replacement.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_loaded) != m_loaded.size() ||
        !file.commit())
        return file.errorString();
    // Cleared only after the commit: a failed restore can be tried again, and a repeated one does
    // nothing.
    m_written = false;
    return {};
}

} // namespace tw::snip
