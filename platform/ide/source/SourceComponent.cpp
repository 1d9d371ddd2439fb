/*
 * Splits a component's file into a byte prefix (byte order mark and header) and its code, and
 * joins them again for a save. load() hands the bytes to setFileBytes(), which sets the state that
 * the other methods share. save() and fileBytes() both go through fileParts(), which gives back
 * the stored bytes while the code equals m_loadedCode, and otherwise merges the edits, encodes
 * them and checks the result. The document does not keep m_fileText in step while the user types,
 * so a method that needs the current file text merges code() into it first.
 */
#include "platform/ide/source/SourceComponent.h"

#include "platform/ide/source/CodeLines.h"
#include "platform/ide/source/ComponentHeader.h"
#include "platform/ide/source/DeclarationsSection.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tw::vbsource {

SourceComponent::SourceComponent(ComponentKind kind, QString filePath, QString name)
    : m_kind(kind), m_filePath(std::move(filePath)), m_projectName(std::move(name)),
      m_document(new QTextDocument(this))
{
    // The document is a child of this object, which deletes it; the destructor has nothing to
    // free.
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
    // The header is measured from after the byte order mark, so offsets into `bytes` need `bom`
    // added: with a mark of 3 bytes and a header of 120, the prefix is 123 bytes and the code
    // starts at 123.
    const qsizetype header = ComponentHeader::length(body);
    m_prefix = bytes.first(bom + header);
    m_codeBytes = bytes.sliced(bom + header);
    m_headerName = ComponentHeader::componentName(body.first(header));
    // Encoding and line end are judged on the whole file, so an accented caption in the header
    // settles the encoding even when the code itself is plain ASCII.
    const std::optional<TextEncoding> told = SourceCodec::fileEncoding(bytes);
    m_encodingKnown = told.has_value();
    m_encoding = told.value_or(TextEncoding::Windows1252);
    m_lineEnd = SourceCodec::detectLineEnd(bytes);

    m_fileText = SourceCodec::decode(m_codeBytes, m_encoding);
    m_document->setPlainText(CodeLines::editorText(m_fileText));
    m_document->setModified(false);
    // Taken from the document and not from m_fileText, so that fileParts() later compares two
    // texts that went through the same conversion.
    m_loadedCode = code();
}

void SourceComponent::assumeEncoding(TextEncoding encoding)
{
    // Call this after loading, since setFileBytes() sets the encoding anew. The text needs no
    // second decoding: ASCII bytes read the same in both encodings, so only later saves are
    // affected.
    if (!m_encodingKnown)
        m_encoding = encoding;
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
    // toRawText() keeps non-breaking spaces, which toPlainText() would turn into ordinary ones.
    // Each separator is replaced by exactly one character, so a position in code() is also a
    // cursor position in the document.
    QString text = m_document->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool SourceComponent::isModified() const
{
    return m_document->isModified();
}

QString SourceComponent::fileLineEnd() const
{
    return SourceCodec::toFileLineEnds(QStringLiteral("\n"), m_lineEnd);
}

qsizetype SourceComponent::insertAfterDeclarations(const QString &text)
{
    // The file's own lines decide where the section ends: the code window may break a line of
    // the file in two. Position for position, `lines` is the code as the window holds it.
    m_fileText = CodeLines::merge(m_fileText, code(), fileLineEnd());
    const QString lines = SourceCodec::toEditorLineEnds(m_fileText);
    const qsizetype position = DeclarationsSection::end(lines);
    // New text is written as the window shows it: each of its line breaks a line end.
    QString inserted = CodeLines::editorText(text);
    // With only "Option Explicit" and no line end, the position is 15, a line break goes in front
    // and the text starts at 16. Before a procedure the break goes behind instead, or the inserted
    // text would run into the procedure's first line.
    qsizetype textStart = position;
    if (position == lines.size() && !lines.isEmpty() && !lines.endsWith(QLatin1Char('\n'))) {
        inserted.prepend(QLatin1Char('\n'));
        ++textStart;
    } else if (position < lines.size() && !inserted.endsWith(QLatin1Char('\n'))) {
        inserted.append(QLatin1Char('\n'));
    }

    // The text goes into both m_fileText and the document, so that the two still agree afterwards.
    // Their positions differ where the file has CR LF: in "Dim a", CR LF, "Sub B()", the Sub is at
    // 6 in `lines` but at 7 in m_fileText.
    m_fileText.insert(CodeLines::filePosition(m_fileText, position),
                      SourceCodec::toFileLineEnds(inserted, m_lineEnd));
    QTextCursor cursor(m_document);
    cursor.setPosition(int(position));
    cursor.beginEditBlock();
    cursor.insertText(inserted);
    cursor.endEditBlock();
    m_document->setModified(true);
    return textStart;
}

int SourceComponent::fileLine(qsizetype position) const
{
    // The merge runs over the whole code on each call; a caller that already has the merged text
    // uses the other overload.
    return fileLine(CodeLines::merge(m_fileText, code(), fileLineEnd()), position);
}

int SourceComponent::fileLine(QStringView fileText, qsizetype position) const
{
    // The header's lines: a last one without a line end gets one when code follows it.
    const qsizetype bom = m_prefix.startsWith(SourceCodec::utf8Bom()) ? 3 : 0;
    const QByteArrayView header = QByteArrayView(m_prefix).sliced(bom);
    qsizetype headerLines = 0;
    for (qsizetype i = 0; i < header.size(); ++i) {
        // A CR directly before an LF is passed over and the LF counted, so CR LF makes one line
        // end, not two.
        const bool lineEnd =
            header[i] == '\n' ||
            (header[i] == '\r' && (i + 1 == header.size() || header[i + 1] != '\n'));
        if (lineEnd)
            ++headerLines;
    }
    if (!header.isEmpty() && !header.endsWith('\n') && !header.endsWith('\r') &&
        !fileText.isEmpty())
        ++headerLines;
    // Position for position, the file's text with "\n" for its line ends is the code.
    const QString lines = SourceCodec::toEditorLineEnds(fileText.toString());
    return int(headerLines + lines.first(std::min(position, lines.size())).count(u'\n') + 1);
}

std::optional<QByteArray> SourceComponent::fileBytes(QString *reason) const
{
    const std::optional<FileParts> parts = fileParts(nullptr, reason);
    if (!parts)
        return std::nullopt;
    return parts->prefix + parts->code;
}

std::optional<SourceComponent::FileParts> SourceComponent::fileParts(SaveResult *refusal,
                                                                     QString *reason) const
{
    const QString current = code();
    // This comes before any encoding or header check, so an unedited file cannot be refused and
    // keeps its mixed line ends. Edits that are undone back to the loaded text also end up here.
    if (current == m_loadedCode)
        return FileParts{m_prefix, m_codeBytes};
    const QString fileText = CodeLines::merge(m_fileText, current, fileLineEnd());
    const std::optional<QByteArray> encoded = SourceCodec::encode(fileText, m_encoding);
    if (!encoded) {
        if (refusal)
            *refusal = SaveResult::Unencodable;
        if (reason)
            *reason = unencodableReason(current, fileText);
        return std::nullopt;
    }
    FileParts parts{m_prefix, *encoded};
    // A header whose last line has no line end (a file of nothing but its header) gets the
    // file's line end before code that now follows it; otherwise the code's first line would
    // join the header's last.
    const qsizetype bom = m_prefix.startsWith(SourceCodec::utf8Bom()) ? 3 : 0;
    if (m_prefix.size() > bom && !parts.code.isEmpty() && !m_prefix.endsWith('\n') &&
        !m_prefix.endsWith('\r'))
        parts.prefix += *SourceCodec::encode(fileLineEnd(), m_encoding);
    // The header is found again by reading, so the code must not read as part of it: after a
    // description block that never ends, or a code line that looks like the header's own.
    const QByteArray bytes = parts.prefix + parts.code;
    // Both lengths leave out the byte order mark, as in setFileBytes(). A header found longer or
    // shorter than the prefix is refused.
    if (ComponentHeader::length(QByteArrayView(bytes).sliced(bom)) != parts.prefix.size() - bom) {
        if (refusal)
            *refusal = SaveResult::CodeWouldJoinHeader;
        if (reason)
            *reason = headerReason(parts.prefix.sliced(bom));
        return std::nullopt;
    }
    return parts;
}

QString SourceComponent::headerReason(QByteArrayView header)
{
    // Zero means that every description block is ended, which leaves the first code line as the
    // cause.
    if (const int line = ComponentHeader::unendedBlockLine(header))
        return QStringLiteral("the description block that begins on line %1 has no \"End\", so "
                              "the code would be read back as part of it")
            .arg(line);
    return QStringLiteral("the first line of the code would be read back as part of the header "
                          "before it");
}

QString SourceComponent::unencodableReason(const QString &code, const QString &fileText) const
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        // A surrogate pair is tested as one character, because UTF-8 encoding refuses half a pair.
        // It is also reported as one: U+1F600, not U+D83D.
        const qsizetype size =
            code[i].isHighSurrogate() && i + 1 < code.size() && code[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = QStringView(code).sliced(i, size);
        if (!SourceCodec::encode(character, m_encoding)) {
            const char32_t point = size == 2 ? QChar::surrogateToUcs4(code[i], code[i + 1])
                                             : char32_t(code[i].unicode());
            return QStringLiteral("line %1 holds the character '%2' (U+%3), which the file's "
                                  "encoding %4 cannot represent")
                .arg(fileLine(fileText, i))
                .arg(character)
                .arg(QString::number(uint(point), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(SourceCodec::encodingName(m_encoding));
        }
        i += size - 1;
    }
    return QStringLiteral("the text cannot be represented in the file's encoding %1")
        .arg(SourceCodec::encodingName(m_encoding));
}

bool SourceComponent::isReadOnly() const
{
    // Checked by hand: a replacing save would otherwise overwrite a file the user protected.
    const QFileInfo info(m_filePath);
    // A missing file is not read-only, so a save can create it. The owner's write bit is tested as
    // well because a process with higher rights may find a protected file writable.
    return info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

SourceComponent::SaveResult SourceComponent::save(QString *reason)
{
    // fileParts() replaces this value whenever it refuses. It runs before the file is opened, so a
    // refused save does not touch the disk.
    SaveResult refusal = SaveResult::Failed;
    const std::optional<FileParts> parts = fileParts(&refusal, reason);
    if (!parts)
        return refusal;
    const QByteArray bytes = parts->prefix + parts->code;

    if (isReadOnly()) {
        if (reason)
            *reason = QStringLiteral("the file is read-only");
        return SaveResult::ReadOnly;
    }
    QSaveFile file(m_filePath);
    file.setDirectWriteFallback(true);
    // The order matters: a short write ends the condition before commit(), so incomplete data is
    // not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (reason)
            *reason = file.errorString();
        return SaveResult::Failed;
    }
    // The state moves on only after a successful commit, so a failed save can be tried again. With
    // m_loadedCode renewed, the next save without edits writes m_codeBytes as they are.
    m_prefix = parts->prefix;
    m_codeBytes = parts->code;
    m_fileText = CodeLines::merge(m_fileText, code(), fileLineEnd());
    m_loadedCode = code();
    // Once code with characters outside ASCII is written, the encoding is fixed and
    // assumeEncoding() no longer changes it.
    m_encodingKnown = m_encodingKnown || SourceCodec::toldEncoding(m_codeBytes).has_value();
    // Done last because it can emit modificationChanged, and a slot may read the state set above.
    m_document->setModified(false);
    return SaveResult::Saved;
}

} // namespace tw::vbsource
