#include "platform/profile/IniDocument.h"

#include <QAnyStringView>
#include <QStringDecoder>
#include <QStringList>
#include <QUtf8StringView>

#include <cstring>
#include <string>

namespace tw {

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr qsizetype kUtf8BomSize = 3;

template <typename Unit> bool isBlank(Unit c)
{
    return c == Unit(' ') || c == Unit('\t');
}

template <typename Unit> bool isLineBreak(Unit c)
{
    return c == Unit('\n') || c == Unit('\r');
}

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front().unicode()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back().unicode()))
        text.chop(1);
    return text;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// A section or key name to look for, with what a comparison needs precomputed.
class Name
{
public:
    explicit Name(QStringView name) : m_name(trimBlanks(name)), m_ascii(isAscii(m_name)) {}

    bool isEmpty() const { return m_name.isEmpty(); }

    // Compares with the bytes of a name in a UTF-8 text. ASCII on both sides, which is nearly
    // always the case, needs no conversion; otherwise Unicode case folding decides.
    bool matches(const char *bytes, qsizetype size) const
    {
        if (m_ascii && !hasHighByte(bytes, size)) {
            if (size != m_name.size())
                return false;
            for (qsizetype i = 0; i < size; ++i) {
                if (asciiLower(static_cast<unsigned char>(bytes[i])) !=
                    asciiLower(m_name[i].unicode()))
                    return false;
            }
            return true;
        }
        return QAnyStringView::compare(QUtf8StringView(bytes, size), m_name, Qt::CaseInsensitive) ==
               0;
    }

    // Compares with a name in a UTF-16 text.
    bool matches(const char16_t *units, qsizetype size) const
    {
        return QStringView(units, size).compare(m_name, Qt::CaseInsensitive) == 0;
    }

private:
    static bool hasHighByte(const char *bytes, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                return true;
        }
        return false;
    }

    QStringView m_name;
    bool m_ascii;
};

// One line of a text: its content [begin, end) and its line end [end, next), which is CR LF, LF,
// a CR alone or, for a last line without one, empty.
struct Line
{
    qsizetype begin;
    qsizetype end;
    qsizetype next;
};

Line lineAt(const char *data, qsizetype pos, qsizetype size)
{
    // memchr keeps the scan of a long file fast; a CR before the LF ends the line early.
    const auto *lf = static_cast<const char *>(std::memchr(data + pos, '\n', size - pos));
    const qsizetype stop = lf ? lf - data : size;
    if (const auto *cr = static_cast<const char *>(std::memchr(data + pos, '\r', stop - pos))) {
        const qsizetype end = cr - data;
        return {pos, end, lf && end + 1 == stop ? stop + 1 : end + 1};
    }
    return {pos, stop, lf ? stop + 1 : size};
}

Line lineAt(const char16_t *data, qsizetype pos, qsizetype size)
{
    qsizetype end = pos;
    while (end < size && !isLineBreak(data[end]))
        ++end;
    if (end == size)
        return {pos, size, size};
    if (data[end] == u'\r' && end + 1 < size && data[end + 1] == u'\n')
        return {pos, end, end + 2};
    return {pos, end, end + 1};
}

template <typename Unit> qsizetype skipBlanks(const Unit *data, qsizetype pos, qsizetype end)
{
    while (pos < end && isBlank(data[pos]))
        ++pos;
    return pos;
}

template <typename Unit> qsizetype chopBlanks(const Unit *data, qsizetype begin, qsizetype end)
{
    while (end > begin && isBlank(data[end - 1]))
        --end;
    return end;
}

template <typename Unit>
qsizetype indexOf(const Unit *data, qsizetype begin, qsizetype end, Unit wanted)
{
    for (qsizetype i = begin; i < end; ++i) {
        if (data[i] == wanted)
            return i;
    }
    return -1;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Quotes a value whose enclosing blanks or quotes a read would strip.
QString encodeValue(QStringView value)
{
    if (value.isEmpty())
        return QString();
    const char16_t first = value.front().unicode();
    const char16_t last = value.back().unicode();
    const bool enclosedInQuotes =
        value.size() >= 2 && first == last && (first == u'"' || first == u'\'');
    if (isBlank(first) || isBlank(last) || enclosedInQuotes)
        return u'"' + value.toString() + u'"';
    return value.toString();
}

QString decode(const char *data, qsizetype size)
{
    // A value may begin with U+FEFF: it is a character here, not a byte order mark.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, size));
}

QString decode(const char16_t *data, qsizetype size)
{
    return QString(reinterpret_cast<const QChar *>(data), size);
}

template <typename Unit> std::basic_string<Unit> unitsOf(QStringView text);

template <> std::string unitsOf<char>(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

template <> std::u16string unitsOf<char16_t>(QStringView text)
{
    return std::u16string(text.utf16(), std::size_t(text.size()));
}

// A UTF-16 text as code units, its byte order mark included; a last odd byte is left out.
std::u16string utf16Units(const QByteArray &bytes, bool bigEndian)
{
    std::u16string units(std::size_t(bytes.size() / 2), u'\0');
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned char a = data[2 * i];
        const unsigned char b = data[2 * i + 1];
        units[i] = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    }
    return units;
}

QByteArray utf16Bytes(const std::u16string &units, bool bigEndian)
{
    QByteArray bytes(qsizetype(units.size()) * 2, Qt::Uninitialized);
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char high = char(units[i] >> 8);
        const char low = char(units[i] & 0xFF);
        bytes[qsizetype(2 * i)] = bigEndian ? high : low;
        bytes[qsizetype(2 * i + 1)] = bigEndian ? low : high;
    }
    return bytes;
}

// The text of a document as code units from `start` (after the byte order mark) to `size`.
template <typename Unit> struct Text
{
    const Unit *data;
    qsizetype start;
    qsizetype size;
};

struct Match
{
    qsizetype valueBegin = -1; // the found key's value, after "=" and the blanks that follow it
    qsizetype valueEnd = -1;   // before the line end
    qsizetype insertAt = -1;   // where a new key of the section's first occurrence goes

    bool keyFound() const { return valueBegin >= 0; }
    bool sectionFound() const { return insertAt >= 0; }
};

// One line as the document reads it: a section header with its name, a key line with its key and
// "=", or anything else (blank, comment, a line without "=").
struct LineParts
{
    enum class Kind { Other, Header, Key };
    Kind kind = Kind::Other;
    qsizetype nameBegin = 0; // the section's name, or the key
    qsizetype nameEnd = 0;
    qsizetype equals = -1;
};

template <typename Unit> LineParts partsOf(const Unit *data, const Line &line)
{
    LineParts parts;
    const qsizetype first = skipBlanks(data, line.begin, line.end);
    if (first >= line.end)
        return parts;
    if (data[first] == Unit('[')) {
        const qsizetype close = indexOf(data, first + 1, line.end, Unit(']'));
        parts.kind = LineParts::Kind::Header;
        parts.nameBegin = skipBlanks(data, first + 1, line.end);
        parts.nameEnd = chopBlanks(data, parts.nameBegin, close >= 0 ? close : line.end);
    } else if (data[first] != Unit(';') && data[first] != Unit('#')) {
        const qsizetype equals = indexOf(data, first, line.end, Unit('='));
        if (equals >= 0) {
            parts.kind = LineParts::Kind::Key;
            parts.nameBegin = first;
            parts.nameEnd = chopBlanks(data, first, equals);
            parts.equals = equals;
        }
    }
    return parts;
}

template <typename Unit> Match find(Text<Unit> text, const Name &sectionName, const Name &keyName)
{
    Match match;
    if (sectionName.isEmpty() || keyName.isEmpty())
        return match;

    const Unit *data = text.data;
    bool inSection = false;
    bool inFirstOccurrence = false;
    for (qsizetype pos = text.start; pos < text.size;) {
        const Line line = lineAt(data, pos, text.size);
        const LineParts parts = partsOf(data, line);
        const qsizetype nameLength = parts.nameEnd - parts.nameBegin;
        if (parts.kind == LineParts::Kind::Header) {
            inSection = sectionName.matches(data + parts.nameBegin, nameLength);
            inFirstOccurrence = inSection && !match.sectionFound();
            if (inFirstOccurrence)
                match.insertAt = line.next;
        } else if (inSection && parts.kind == LineParts::Kind::Key) {
            if (keyName.matches(data + parts.nameBegin, nameLength)) {
                match.valueBegin = skipBlanks(data, parts.equals + 1, line.end);
                match.valueEnd = line.end;
                return match;
            }
            if (inFirstOccurrence)
                match.insertAt = line.next;
        }
        pos = line.next;
    }
    return match;
}

template <typename Unit>
std::optional<QString> valueIn(Text<Unit> text, QStringView section, QStringView key)
{
    const Match match = find(text, Name(section), Name(key));
    if (!match.keyFound())
        return std::nullopt;
    const Unit *data = text.data;
    qsizetype begin = match.valueBegin;
    qsizetype end = chopBlanks(data, begin, match.valueEnd);
    if (end - begin >= 2 && data[begin] == data[end - 1] &&
        (data[begin] == Unit('"') || data[begin] == Unit('\''))) {
        ++begin;
        --end;
    }
    return decode(data + begin, end - begin);
}

template <typename Unit> QStringList keysIn(Text<Unit> text, const Name &sectionName)
{
    QStringList keys;
    if (sectionName.isEmpty())
        return keys;
    const Unit *data = text.data;
    bool inSection = false;
    // The same reading of lines as find(), so that every key listed has a value to read.
    for (qsizetype pos = text.start; pos < text.size;) {
        const Line line = lineAt(data, pos, text.size);
        const LineParts parts = partsOf(data, line);
        const qsizetype nameLength = parts.nameEnd - parts.nameBegin;
        if (parts.kind == LineParts::Kind::Header) {
            inSection = sectionName.matches(data + parts.nameBegin, nameLength);
        } else if (inSection && parts.kind == LineParts::Kind::Key && nameLength > 0) {
            const QString key = decode(data + parts.nameBegin, nameLength);
            if (!keys.contains(key, Qt::CaseInsensitive))
                keys.append(key);
        }
        pos = line.next;
    }
    return keys;
}

template <typename Unit> std::basic_string<Unit> firstLineEnd(Text<Unit> text)
{
    const Line line = lineAt(text.data, text.start, text.size);
    if (line.end == line.next)
        return std::basic_string<Unit>(1, Unit('\n'));
    return std::basic_string<Unit>(text.data + line.end, text.data + line.next);
}

// Whether the last line of a text that ends with a line end holds nothing but blanks.
template <typename Unit> bool endsWithBlankLine(Text<Unit> text)
{
    bool blank = true;
    for (qsizetype pos = text.start; pos < text.size;) {
        const Line line = lineAt(text.data, pos, text.size);
        blank = skipBlanks(text.data, line.begin, line.end) == line.end;
        pos = line.next;
    }
    return blank;
}

template <typename Unit>
void change(std::basic_string<Unit> &text, qsizetype start, QStringView section, QStringView key,
            QStringView value)
{
    using String = std::basic_string<Unit>;
    const auto view = [&] { return Text<Unit>{text.data(), start, qsizetype(text.size())}; };
    const Match match = find(view(), Name(section), Name(key));
    const String encoded = unitsOf<Unit>(encodeValue(value));
    if (match.keyFound()) {
        text.replace(std::size_t(match.valueBegin), std::size_t(match.valueEnd - match.valueBegin),
                     encoded);
        return;
    }

    const String eol = firstLineEnd(view());
    const String line = unitsOf<Unit>(trimBlanks(key)) + Unit('=') + encoded;
    if (match.sectionFound()) {
        // The line before may be the last of a text without a final line end.
        const std::size_t at = std::size_t(match.insertAt);
        if (match.insertAt > start && !isLineBreak(text[at - 1])) {
            text.insert(at, eol + line);
        } else if (eol.back() == Unit('\r') && at < text.size() && text[at] == Unit('\n')) {
            // A lone CR would join the LF of the line that follows (a blank line would vanish):
            // take the line end of the line above instead, which ends in a LF here.
            const bool crlf = at >= std::size_t(start) + 2 && text[at - 2] == Unit('\r');
            text.insert(at, line + (crlf ? String{Unit('\r'), Unit('\n')} : String(1, Unit('\n'))));
        } else {
            text.insert(at, line + eol);
        }
        return;
    }

    if (qsizetype(text.size()) > start) {
        if (!isLineBreak(text.back()))
            text += eol;
        // A blank line sets the new section apart, unless the text ends with one already or a
        // LF would join the CR that ends the last line into one line end.
        const bool joins = text.back() == Unit('\r') && eol.front() == Unit('\n');
        if (!endsWithBlankLine(view()) && !joins)
            text += eol;
    }
    text += Unit('[') + unitsOf<Unit>(trimBlanks(section)) + Unit(']') + eol + line + eol;
}

} // namespace

IniDocument::Encoding IniDocument::encoding() const
{
    if (m_bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (m_bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;
    if (m_bytes.startsWith(kUtf8Bom))
        return Encoding::Utf8WithBom;
    return Encoding::Utf8;
}

QByteArray IniDocument::lineEnd() const
{
    const auto ascii = [](const auto &units) {
        QByteArray bytes;
        for (const auto unit : units)
            bytes += char(unit);
        return bytes;
    };
    const Encoding kind = encoding();
    if (kind == Encoding::Utf16LE || kind == Encoding::Utf16BE) {
        const std::u16string units = utf16Units(m_bytes, kind == Encoding::Utf16BE);
        return ascii(firstLineEnd(Text<char16_t>{units.data(), 1, qsizetype(units.size())}));
    }
    const qsizetype start = kind == Encoding::Utf8WithBom ? kUtf8BomSize : 0;
    return ascii(firstLineEnd(Text<char>{m_bytes.constData(), start, m_bytes.size()}));
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const Encoding kind = encoding();
    if (kind == Encoding::Utf16LE || kind == Encoding::Utf16BE) {
        const std::u16string units = utf16Units(m_bytes, kind == Encoding::Utf16BE);
        return valueIn(Text<char16_t>{units.data(), 1, qsizetype(units.size())}, section, key);
    }
    const qsizetype start = kind == Encoding::Utf8WithBom ? kUtf8BomSize : 0;
    return valueIn(Text<char>{m_bytes.constData(), start, m_bytes.size()}, section, key);
}

QStringList IniDocument::keys(QStringView section) const
{
    const Encoding kind = encoding();
    if (kind == Encoding::Utf16LE || kind == Encoding::Utf16BE) {
        const std::u16string units = utf16Units(m_bytes, kind == Encoding::Utf16BE);
        return keysIn(Text<char16_t>{units.data(), 1, qsizetype(units.size())}, Name(section));
    }
    const qsizetype start = kind == Encoding::Utf8WithBom ? kUtf8BomSize : 0;
    return keysIn(Text<char>{m_bytes.constData(), start, m_bytes.size()}, Name(section));
}

bool IniDocument::canStore(QStringView section, QStringView key, QStringView value)
{
    const QStringView sectionName = trimBlanks(section);
    const QStringView keyName = trimBlanks(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return false;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    if (sectionName.contains(u']') || keyName.contains(u'='))
        return false;
    const QChar lead = keyName.front();
    return lead != u'[' && lead != u';' && lead != u'#';
}

bool IniDocument::setValue(QStringView section, QStringView key, QStringView value)
{
    if (!canStore(section, key, value))
        return false;
    QByteArray changed;
    const Encoding kind = encoding();
    if (kind == Encoding::Utf16LE || kind == Encoding::Utf16BE) {
        // An odd last byte has no place among the code units: nothing could follow it.
        if (m_bytes.size() % 2 != 0)
            return false;
        const bool bigEndian = kind == Encoding::Utf16BE;
        std::u16string units = utf16Units(m_bytes, bigEndian);
        change(units, 1, section, key, value);
        changed = utf16Bytes(units, bigEndian);
    } else {
        std::string text(m_bytes.constData(), std::size_t(m_bytes.size()));
        change(text, kind == Encoding::Utf8WithBom ? kUtf8BomSize : 0, section, key, value);
        changed = QByteArray(text.data(), qsizetype(text.size()));
    }
    // A change that would not read back as written is no change: a character that the text
    // cannot hold, or a file shaped in a way no rule above foresaw.
    if (IniDocument(changed).value(section, key) != value)
        return false;
    m_bytes = std::move(changed);
    return true;
}

} // namespace tw
