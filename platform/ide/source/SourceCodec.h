#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace tw::vbsource {

// How a source file's bytes map to text. Visual Basic wrote its files in the Windows ANSI code
// page, so a file that is not valid UTF-8 is read as Windows-1252.
enum class TextEncoding { Utf8, Windows1252 };

enum class LineEnd { CrLf, Lf, Cr };

// Decoding and encoding of source files. Text inside the editor always has "\n" line ends; the
// file's own line ends are put back when it is written.
class SourceCodec
{
public:
    // UTF-8 when the bytes are valid UTF-8 (plain ASCII included), else Windows-1252.
    static TextEncoding detect(QByteArrayView bytes);
    // The encoding that the bytes show: std::nullopt for plain ASCII, which reads the same in
    // both, else detect().
    static std::optional<TextEncoding> toldEncoding(QByteArrayView bytes);
    // The encoding a whole file shows: UTF-8 after a byte order mark, else toldEncoding().
    static std::optional<TextEncoding> fileEncoding(QByteArrayView bytes);
    // Every byte sequence decodes, and encoding gives the same bytes back: for Windows-1252 the
    // five unassigned bytes stand for the control characters of the same number; in UTF-8 a
    // byte that starts no valid sequence stands for U+DC80 to U+DCFF (its value + U+DC00).
    static QString decode(QByteArrayView bytes, TextEncoding encoding);
    // A whole file of unknown encoding: without its byte order mark, as detected.
    static QString decodeFile(QByteArrayView bytes);
    // std::nullopt when the text holds a character the encoding cannot represent (for UTF-8,
    // half of a surrogate pair other than those that stand for a byte).
    static std::optional<QByteArray> encode(QStringView text, TextEncoding encoding);

    // The most frequent line end of the bytes; CR LF for a text without any.
    static LineEnd detectLineEnd(QByteArrayView bytes);
    // CR LF and lone CR become "\n".
    static QString toEditorLineEnds(QString text);
    static QString toFileLineEnds(QString text, LineEnd lineEnd);

    static QString encodingName(TextEncoding encoding);

    // Bytes of a UTF-8 byte order mark.
    static QByteArrayView utf8Bom();
};

} // namespace tw::vbsource
