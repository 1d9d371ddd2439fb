#pragma once

#include "platform/ide/source/ComponentKind.h"
#include "platform/ide/source/SourceCodec.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QTextDocument;

namespace tw::vbsource {

// One component of a project: its file, the header that precedes the code (kept as bytes and
// written back untouched) and the code, held in a text document that the code window edits.
// A file whose code was not changed is written back byte for byte as it was read.
class SourceComponent : public QObject
{
    Q_OBJECT
public:
    // CodeWouldJoinHeader: the code would not read back as code (after a description block
    // that never ends, for one).
    enum class SaveResult { Saved, ReadOnly, Unencodable, CodeWouldJoinHeader, Failed };

    // `name` is the project file's name for the component, used when the file names none.
    SourceComponent(ComponentKind kind, QString filePath, QString name = {});
    ~SourceComponent() override;

    // Reads the file. False, with the reason, when it cannot be read.
    bool load(QString *reason = nullptr);
    // Takes the file's contents as if read from the file.
    void setFileBytes(const QByteArray &bytes);

    ComponentKind kind() const { return m_kind; }
    QString name() const;
    const QString &filePath() const { return m_filePath; }
    QString fileName() const;
    // The encoding a save writes: the one the file's bytes show, else the assumed one.
    TextEncoding encoding() const { return m_encoding; }
    // Whether the bytes show their encoding (a byte order mark, or bytes outside ASCII).
    bool encodingIsKnown() const { return m_encodingKnown; }
    // For a file in plain ASCII: the encoding to write it in once it holds other characters
    // (the project's; Windows-1252, which Visual Basic reads, until one is assumed).
    void assumeEncoding(TextEncoding encoding);
    LineEnd lineEnd() const { return m_lineEnd; }

    QTextDocument *document() const { return m_document; }
    // The code part, with "\n" line ends.
    QString code() const;
    bool isModified() const;

    // Inserts `text` after the declarations section, as one undoable edit; the component counts
    // as changed. Returns where the text begins in code() (after the line end put before it at
    // the end of a last line that had none). The text's line breaks (any of CodeLines') are
    // written with the file's usual line end.
    qsizetype insertAfterDeclarations(const QString &text);

    // The line of the file (from 1, the header's lines counted) that holds `position` of
    // code() once saved, as an editor of the file counts lines: at CR LF, LF and CR only.
    int fileLine(qsizetype position) const;

    // What a save writes: the lines of the code that were not edited exactly as read, the
    // edited ones with the file's usual line end; std::nullopt (with the reason) when the code
    // holds a character that the file's encoding cannot represent, or would be read back as
    // part of the header.
    std::optional<QByteArray> fileBytes(QString *reason = nullptr) const;
    // Whether the file is protected from writing, so that a save would be refused.
    bool isReadOnly() const;
    // Writes the file (atomically where the folder allows). On any failure the file and the
    // code stay as they were and `reason` says why.
    SaveResult save(QString *reason = nullptr);

signals:
    void modificationChanged(bool modified);

private:
    struct FileParts
    {
        QByteArray prefix; // byte order mark and header
        QByteArray code;
    };
    std::optional<FileParts> fileParts(SaveResult *refusal, QString *reason) const;
    static QString headerReason(QByteArrayView header);
    QString fileLineEnd() const;
    int fileLine(QStringView fileText, qsizetype position) const;
    QString unencodableReason(const QString &code, const QString &fileText) const;

    ComponentKind m_kind;
    QString m_filePath;
    QString m_projectName;
    QString m_headerName;
    QByteArray m_prefix;    // byte order mark and header, never decoded
    QByteArray m_codeBytes; // the code as last read or written
    // The code with the file's own line breaks, as of the last load, insertion or save; edits
    // made since in the window are taken in line by line (CodeLines::merge).
    QString m_fileText;
    QString m_loadedCode; // code() as it was when m_codeBytes were read or written
    TextEncoding m_encoding = TextEncoding::Windows1252;
    bool m_encodingKnown = false;
    LineEnd m_lineEnd = LineEnd::CrLf;
    QTextDocument *m_document;
};

} // namespace tw::vbsource
