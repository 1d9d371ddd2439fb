#include "platform/ide/source/SourceCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace tw::vbsource {

namespace {

// Windows-1252 at 0x80 to 0x9F; the unassigned bytes keep their own code point so that every
// byte reads back to itself.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

// The length of the valid UTF-8 sequence at `at`; 0 when the byte there starts none.
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (length == 0 || at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = at + 2; i < at + length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

// A byte of a UTF-8 file that starts no valid sequence is held as U+DC80 to U+DCFF (a low
// surrogate alone, which no valid text holds) and written back as that byte: a damaged file
// keeps its bytes through a save.
constexpr char16_t kEscapedByte = 0xDC00;

bool isEscapedByte(char16_t c)
{
    return c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF;
}

QString decodeUtf8(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            text.append(QChar(char16_t(kEscapedByte + static_cast<unsigned char>(bytes[at]))));
            ++at;
            continue;
        }
        const auto byte = [&](qsizetype i) {
            return char32_t(static_cast<unsigned char>(bytes[i]));
        };
        char32_t point = length == 1 ? byte(at) : byte(at) & (0xFF >> (length + 1));
        for (qsizetype i = at + 1; i < at + length; ++i)
            point = point << 6 | (byte(i) & 0x3F);
        text.append(QChar::fromUcs4(point));
        at += length;
    }
    return text;
}

} // namespace

TextEncoding SourceCodec::detect(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decoding happens on conversion
    Q_UNUSED(text);
    return decoder.hasError() ? TextEncoding::Windows1252 : TextEncoding::Utf8;
}

std::optional<TextEncoding> SourceCodec::toldEncoding(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; }))
        return std::nullopt;
    return detect(bytes);
}

std::optional<TextEncoding> SourceCodec::fileEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith(utf8Bom()))
        return TextEncoding::Utf8;
    return toldEncoding(bytes);
}

QString SourceCodec::decode(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8) {
        if (detect(bytes) != TextEncoding::Utf8)
            return decodeUtf8(bytes);
        // A U+FEFF at the start of these bytes is a character of the code (the file's own byte
        // order mark is taken off before): keep it rather than skip it.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        text[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QString SourceCodec::decodeFile(QByteArrayView bytes)
{
    if (bytes.startsWith(utf8Bom()))
        return decode(bytes.sliced(utf8Bom().size()), TextEncoding::Utf8);
    return decode(bytes, detect(bytes));
}

std::optional<QByteArray> SourceCodec::encode(QStringView text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8) {
        // A lone surrogate would be written as "?" or U+FFFD: a character lost. Those that
        // stand for a byte of a damaged file are that byte.
        QByteArray bytes;
        qsizetype run = 0; // start of the text not yet encoded
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
            } else if (isEscapedByte(text[i].unicode())) {
                bytes += text.sliced(run, i - run).toUtf8();
                bytes += char(text[i].unicode() - kEscapedByte);
                run = i + 1;
            } else if (text[i].isSurrogate()) {
                return std::nullopt;
            }
        }
        return bytes + text.sliced(run).toUtf8();
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const std::optional<char> b = windows1252Byte(c.unicode());
        if (!b)
            return std::nullopt;
        bytes.append(*b);
    }
    return bytes;
}

LineEnd SourceCodec::detectLineEnd(QByteArrayView bytes)
{
    qsizetype crlf = 0, lf = 0, cr = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (bytes[i] == '\n') {
            ++lf;
        }
    }
    if (lf > crlf && lf >= cr)
        return LineEnd::Lf;
    if (cr > crlf && cr > lf)
        return LineEnd::Cr;
    return LineEnd::CrLf;
}

QString SourceCodec::toEditorLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString SourceCodec::toFileLineEnds(QString text, LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::CrLf:
        return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    case LineEnd::Cr:
        return text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    case LineEnd::Lf:
        return text;
    }
    return text;
}

QString SourceCodec::encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8")
                                          : QStringLiteral("Windows-1252");
}

QByteArrayView SourceCodec::utf8Bom()
{
    return QByteArrayView("\xEF\xBB\xBF", 3);
}

} // namespace tw::vbsource
