#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tw {

// The text of an INI file, kept as its bytes so that every line a change does not touch is
// written back exactly as read: comments, blank lines, lines without "=", spacing, the byte order
// mark, the encoding and the file's line ends.
//
// The encoding is told by the byte order mark: UTF-16 little or big endian, else UTF-8 (with or
// without its mark). A line ends at CR LF, LF or a CR alone. Section and key names are found
// without regard to case and compared trimmed of blanks. A section may appear more than once: its
// keys are looked for in every occurrence in file order and the first matching line wins, for
// reads and writes alike; a new key goes into the first occurrence. Lines starting with ";" or "#"
// are comments. Lookups scan the text once, so a document needs no index and costs nothing to
// build.
class IniDocument
{
public:
    enum class Encoding { Utf8, Utf8WithBom, Utf16LE, Utf16BE };

    IniDocument() = default;
    explicit IniDocument(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    const QByteArray &bytes() const { return m_bytes; }

    Encoding encoding() const;

    // The characters that end the first line, "\r\n", "\r" or "\n" ("\n" for a text of one line
    // or none), whatever the encoding: new lines end the same way.
    QByteArray lineEnd() const;

    // The value of the first matching key, trimmed of blanks and of one pair of enclosing
    // quotes; std::nullopt when the section or the key is absent.
    std::optional<QString> value(QStringView section, QStringView key) const;

    // The keys of every occurrence of the section in file order, each once, spelled as where it
    // first appears: every key that value() finds in the section.
    QStringList keys(QStringView section) const;

    // Replaces the value of the first matching key, or adds the key at the end of the section's
    // first occurrence, or adds the section at the end. A value that would not read back as
    // written (enclosing blanks or quotes) is quoted. False, with nothing changed, when the
    // names or the value cannot be stored (see canStore) or the changed text would not read the
    // value back exactly (a character the encoding cannot hold, a UTF-16 text of an odd length).
    bool setValue(QStringView section, QStringView key, QStringView value);

    // Whether a line could hold them: no line breaks anywhere, a non-empty section without "]",
    // a non-empty key without "=" that does not begin like a section or a comment.
    static bool canStore(QStringView section, QStringView key, QStringView value);

private:
    QByteArray m_bytes;
};

} // namespace tw
