#include "host/project/SourceComponent.h"

#include "host/project/ComponentHeader.h"
#include "host/project/DeclarationsSection.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace tw::host {

SourceComponent::SourceComponent(ComponentKind kind, QString filePath, QString name)
    : m_kind(kind), m_filePath(std::move(filePath)), m_projectName(std::move(name)),
      m_document(new QTextDocument(this))
{
    m_document->setUndoRedoEnabled(true);
    connect(m_document, &QTextDocument::modificationChanged, this,
            &SourceComponent::modificationChanged);
}

SourceComponent::~SourceComponent() = default;

bool SourceComponent::load(QString *reason)
{
    QFile file(m_filePath);
    if (!file.exists()) {
        if (reason)
            *reason = QStringLiteral("the file was not found");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    setFileBytes(file.readAll());
    return true;
}

void SourceComponent::setFileBytes(const QByteArray &bytes)
{
    const qsizetype bom = bytes.startsWith(SourceCodec::utf8Bom()) ? 3 : 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(bom);
    const qsizetype header = ComponentHeader::length(body);
    m_prefix = bytes.first(bom + header);
    m_codeBytes = bytes.sliced(bom + header);
    m_headerName = ComponentHeader::componentName(body.first(header));
    m_encoding = bom ? TextEncoding::Utf8 : SourceCodec::detect(bytes);
    m_lineEnd = SourceCodec::detectLineEnd(bytes);

    m_document->setPlainText(
        SourceCodec::toEditorLineEnds(SourceCodec::decode(m_codeBytes, m_encoding)));
    m_document->setModified(false);
    m_loadedCode = code();
}

QString SourceComponent::name() const
{
    if (!m_headerName.isEmpty())
        return m_headerName;
    if (!m_projectName.isEmpty())
        return m_projectName;
    return QFileInfo(m_filePath).completeBaseName();
}

QString SourceComponent::fileName() const
{
    return QFileInfo(m_filePath).fileName();
}

QString SourceComponent::code() const
{
    QString text = m_document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool SourceComponent::isModified() const
{
    return m_document->isModified();
}

qsizetype SourceComponent::insertAfterDeclarations(const QString &text)
{
    const QString current = code();
    qsizetype position = DeclarationsSection::end(current);
    QString inserted = SourceCodec::toEditorLineEnds(text);
    if (position == current.size() && !current.isEmpty() && !current.endsWith(QLatin1Char('\n')))
        inserted.prepend(QLatin1Char('\n'));
    else if (position < current.size() && !inserted.endsWith(QLatin1Char('\n')))
        inserted.append(QLatin1Char('\n'));

    QTextCursor cursor(m_document);
    cursor.setPosition(int(position));
    cursor.beginEditBlock();
    cursor.insertText(inserted);
    cursor.endEditBlock();
    m_document->setModified(true);
    return position;
}

std::optional<QByteArray> SourceComponent::fileBytes(QString *reason) const
{
    const QString current = code();
    if (current == m_loadedCode)
        return m_prefix + m_codeBytes;
    const QString text = SourceCodec::toFileLineEnds(current, m_lineEnd);
    const std::optional<QByteArray> encoded = SourceCodec::encode(text, m_encoding);
    if (!encoded) {
        if (reason) {
            for (qsizetype i = 0; i < current.size(); ++i) {
                if (!SourceCodec::encode(QStringView(current).sliced(i, 1), m_encoding)) {
                    *reason = QStringLiteral("line %1 holds the character '%2', which the "
                                             "file's encoding %3 cannot represent")
                                  .arg(current.first(i).count(QLatin1Char('\n')) + 1)
                                  .arg(current[i])
                                  .arg(SourceCodec::encodingName(m_encoding));
                    break;
                }
            }
        }
        return std::nullopt;
    }
    return m_prefix + *encoded;
}

SourceComponent::SaveResult SourceComponent::save(QString *reason)
{
    const std::optional<QByteArray> bytes = fileBytes(reason);
    if (!bytes)
        return SaveResult::Unencodable;

    const QFileInfo info(m_filePath);
    // Checked by hand: a replacing save would otherwise overwrite a file the user protected.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
        if (reason)
            *reason = QStringLiteral("the file is read-only");
        return SaveResult::ReadOnly;
    }
    QSaveFile file(m_filePath);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        if (reason)
            *reason = file.errorString();
        return SaveResult::Failed;
    }
    m_codeBytes = bytes->sliced(m_prefix.size());
    m_loadedCode = code();
    m_document->setModified(false);
    return SaveResult::Saved;
}

} // namespace tw::host
