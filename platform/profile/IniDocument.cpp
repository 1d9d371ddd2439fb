#include "platform/profile/IniDocument.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <cstring>

namespace tw {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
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

    // Compares with the bytes of a name in the file. ASCII on both sides, which is nearly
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

qsizetype skipBlanks(const char *data, qsizetype pos, qsizetype end)
{
    while (pos < end && (data[pos] == ' ' || data[pos] == '\t'))
        ++pos;
    return pos;
}

qsizetype chopBlanks(const char *data, qsizetype begin, qsizetype end)
{
    while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\t'))
        --end;
    return end;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Quotes a value whose enclosing blanks or quotes a read would strip.
QByteArray encodeValue(QStringView value)
{
    QByteArray bytes = value.toUtf8();
    if (value.isEmpty())
        return bytes;
    const char16_t first = value.front().unicode();
    const char16_t last = value.back().unicode();
    const bool enclosedInQuotes =
        value.size() >= 2 && first == last && (first == u'"' || first == u'\'');
    if (isBlank(first) || isBlank(last) || enclosedInQuotes)
        return '"' + bytes + '"';
    return bytes;
}

// Whether the last line of a text that ends with a line end holds nothing but blanks.
bool endsWithBlankLine(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype end = bytes.size() - 1;
    if (end > 0 && data[end - 1] == '\r')
        --end;
    qsizetype begin = end;
    while (begin > 0 && data[begin - 1] != '\n')
        --begin;
    if (begin == 0 && bytes.startsWith(kBom))
        begin += qsizetype(std::strlen(kBom));
    return skipBlanks(data, begin, end) >= end;
}

} // namespace

struct IniDocument::Match
{
    qsizetype valueBegin = -1; // the found key's value, after "=" and the blanks that follow it
    qsizetype valueEnd = -1;   // before the line end
    qsizetype insertAt = -1;   // where a new key of the section's first occurrence goes

    bool keyFound() const { return valueBegin >= 0; }
    bool sectionFound() const { return insertAt >= 0; }
};

QByteArray IniDocument::lineEnd() const
{
    const qsizetype newline = m_bytes.indexOf('\n');
    return newline > 0 && m_bytes.at(newline - 1) == '\r' ? QByteArrayLiteral("\r\n")
                                                          : QByteArrayLiteral("\n");
}

IniDocument::Match IniDocument::find(QStringView section, QStringView key) const
{
    Match match;
    const Name sectionName(section);
    const Name keyName(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return match;

    const char *data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype pos = m_bytes.startsWith(kBom) ? qsizetype(std::strlen(kBom)) : 0;
    bool inSection = false;
    bool inFirstOccurrence = false;
    while (pos < size) {
        const auto *newline = static_cast<const char *>(std::memchr(data + pos, '\n', size - pos));
        const qsizetype next = newline ? newline - data + 1 : size;
        qsizetype end = newline ? newline - data : size;
        if (end > pos && data[end - 1] == '\r')
            --end;
        const qsizetype first = skipBlanks(data, pos, end);

        if (first < end && data[first] == '[') {
            const auto *close =
                static_cast<const char *>(std::memchr(data + first + 1, ']', end - first - 1));
            const qsizetype nameBegin = skipBlanks(data, first + 1, end);
            const qsizetype nameEnd = chopBlanks(data, nameBegin, close ? close - data : end);
            inSection = sectionName.matches(data + nameBegin, nameEnd - nameBegin);
            inFirstOccurrence = inSection && !match.sectionFound();
            if (inFirstOccurrence)
                match.insertAt = next;
        } else if (inSection && first < end && data[first] != ';' && data[first] != '#') {
            const auto *equals =
                static_cast<const char *>(std::memchr(data + first, '=', end - first));
            if (equals != nullptr) {
                const qsizetype keyEnd = chopBlanks(data, first, equals - data);
                if (keyName.matches(data + first, keyEnd - first)) {
                    match.valueBegin = skipBlanks(data, equals - data + 1, end);
                    match.valueEnd = end;
                    return match;
                }
                if (inFirstOccurrence)
                    match.insertAt = next;
            }
        }
        pos = next;
    }
    return match;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const Match match = find(section, key);
    if (!match.keyFound())
        return std::nullopt;
    const char *data = m_bytes.constData();
    qsizetype begin = match.valueBegin;
    qsizetype end = chopBlanks(data, begin, match.valueEnd);
    if (end - begin >= 2 && data[begin] == data[end - 1] &&
        (data[begin] == '"' || data[begin] == '\'')) {
        ++begin;
        --end;
    }
    return QString::fromUtf8(data + begin, end - begin);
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
    const Match match = find(section, key);
    const QByteArray encoded = encodeValue(value);
    if (match.keyFound()) {
        m_bytes.replace(match.valueBegin, match.valueEnd - match.valueBegin, encoded);
        return true;
    }

    const QByteArray eol = lineEnd();
    const QByteArray line = trimBlanks(key).toUtf8() + '=' + encoded;
    if (match.sectionFound()) {
        // The line before may be the last of a text without a final line end.
        if (match.insertAt > 0 && m_bytes.at(match.insertAt - 1) != '\n')
            m_bytes.insert(match.insertAt, eol + line);
        else
            m_bytes.insert(match.insertAt, line + eol);
        return true;
    }

    if (!m_bytes.isEmpty() && m_bytes != kBom) {
        if (!m_bytes.endsWith('\n'))
            m_bytes += eol;
        // A blank line sets the new section apart, unless the text ends with one already.
        if (!endsWithBlankLine(m_bytes))
            m_bytes += eol;
    }
    m_bytes += '[' + trimBlanks(section).toUtf8() + ']' + eol + line + eol;
    return true;
}

} // namespace tw
