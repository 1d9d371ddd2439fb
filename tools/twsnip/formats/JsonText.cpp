/*
 * Turns JSON bytes into a tree of JsonValue and writes JSON strings. The bytes are first decoded
 * as UTF-8; a recursive parser then walks the text once, its methods sharing one position and one
 * line number. With a stream, members and array elements of the outermost object go to handlers as
 * they are parsed, so a large file need not be held as one tree. A failure throws a PlatformError
 * that names the file and, where known, the line.
 */
#include "tools/twsnip/formats/JsonText.h"

#include "platform/runtime/PlatformError.h"

#include <QStringDecoder>

#include <cmath>

namespace tw::snip {

namespace {

// Bounds the recursion of parseValue(), so that deep nesting ends in an error and not in a stack
// overflow. The outermost value has depth 0: depth 200 still passes, 201 fails.
constexpr int kMaxDepth = 200;

// Holds only views and references to the text, file name and stream, which must outlive it.
// parseValue() skips no space itself; its callers do so before and after.
class Parser
{
public:
    Parser(QStringView text, const QString &fileName, JsonSyntax syntax, const JsonStream &stream)
        : m_text(text), m_fileName(fileName), m_syntax(syntax), m_stream(stream)
    {}

    JsonValue document()
    {
        skipSpace();
        if (atEnd())
            fail(QStringLiteral("the file holds no JSON value"));
        JsonValue value = parseValue(0);
        skipSpace();
        if (!atEnd())
            fail(QStringLiteral("text follows the end of the JSON value: %1").arg(quoted()));
        return value;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Gives NUL past the end, which matches no JSON character, so callers can compare without
    // testing atEnd() first.
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_at + ahead < m_text.size() ? m_text[m_at + ahead].unicode() : u'\0';
    }
    // Must not be called at the end of the text. Code that moves m_at directly has to stay within
    // one line or count the line breaks itself, or later messages name the wrong line.
    void advance()
    {
        if (m_text[m_at] == u'\n')
            ++m_line;
        ++m_at;
    }

    [[noreturn]] void fail(const QString &what) const
    {
        throwFormatError(m_fileName, m_line, what);
    }

    // What stands at the current position, for a message.
    QString quoted() const
    {
        if (atEnd())
            return QStringLiteral("the end of the file");
        QString shown = m_text.mid(m_at, 12).toString();
        const qsizetype lineEnd = shown.indexOf(u'\n');
        if (lineEnd >= 0)
            shown.truncate(lineEnd);
        return QStringLiteral("\"%1\"").arg(shown.trimmed());
    }

    void skipSpace()
    {
        // Loops because space and comments may alternate. Without the comments option a "/" ends
        // the loop and is left for the caller to report.
        while (!atEnd()) {
            const char16_t c = peek();
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                advance();
            } else if (c == u'/' && m_syntax.comments && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    advance();
            } else if (c == u'/' && m_syntax.comments && peek(1) == u'*') {
                const int startLine = m_line;
                advance();
                advance();
                while (!atEnd() && !(peek() == u'*' && peek(1) == u'/'))
                    advance();
                if (atEnd())
                    throwFormatError(m_fileName, startLine,
                                     QStringLiteral("a \"/*\" comment is never closed"));
                advance();
                advance();
            } else {
                return;
            }
        }
    }

    JsonValue parseValue(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("values nest more than %1 levels deep").arg(kMaxDepth));
        JsonValue value;
        value.line = m_line;
        const char16_t c = peek();
        if (c == u'{') {
            value.type = JsonValue::Type::Object;
            parseObject(value, depth);
        } else if (c == u'[') {
            value.type = JsonValue::Type::Array;
            parseArray(value, depth);
        } else if (c == u'"') {
            value.type = JsonValue::Type::String;
            value.string = parseString();
        } else if (c == u'-' || (c >= u'0' && c <= u'9')) {
            value.type = JsonValue::Type::Number;
            value.number = parseNumber();
        } else if (word(u"true")) {
            value.type = JsonValue::Type::Bool;
            value.boolean = true;
        } else if (word(u"false")) {
            value.type = JsonValue::Type::Bool;
        } else if (!word(u"null")) {
            fail(QStringLiteral("a JSON value is expected, not %1").arg(quoted()));
        }
        return value;
    }

    // Moves on only if the whole word matches. What follows is not checked here: "nullx" reads as
    // null, and the caller then fails on the x.
    bool word(QStringView w)
    {
        if (!m_text.mid(m_at).startsWith(w))
            return false;
        m_at += w.size();
        return true;
    }

    // Duplicate names are all kept, in file order. At depth 0 the stream may take over: an array
    // under arrayKey goes out element by element, other members go whole to the member handler if
    // there is one, and the rest is stored in `object`.
    void parseObject(JsonValue &object, int depth)
    {
        advance(); // {
        skipSpace();
        if (peek() == u'}') {
            advance();
            return;
        }
        for (;;) {
            skipSpace();
            // Only after a comma: an empty object returned above.
            if (peek() == u'}' && m_syntax.trailingCommas) {
                advance();
                return;
            }
            if (peek() != u'"')
                fail(QStringLiteral("a member name in double quotes is expected, not %1")
                         .arg(quoted()));
            QString key = parseString();
            skipSpace();
            if (peek() != u':')
                fail(QStringLiteral("a \":\" is expected after the member name \"%1\", not %2")
                         .arg(key, quoted()));
            advance();
            skipSpace();
            // A value under arrayKey that is no array is treated like any other member. A streamed
            // array is still stored, with its line but no items, so the caller can see that the
            // key was there.
            if (depth == 0 && m_stream.element && key == m_stream.arrayKey && peek() == u'[') {
                JsonValue array;
                array.type = JsonValue::Type::Array;
                array.line = m_line;
                parseArray(array, depth + 1, true);
                object.members.push_back(JsonMember{std::move(key), std::move(array)});
            } else if (depth == 0 && m_stream.member) {
                // The handler gets the member before the rest of the object is parsed; an error
                // further on cannot take that back.
                JsonValue value = parseValue(depth + 1);
                m_stream.member(JsonMember{std::move(key), std::move(value)});
                reportProgress();
            } else {
                JsonValue value = parseValue(depth + 1);
                object.members.push_back(JsonMember{std::move(key), std::move(value)});
            }
            skipSpace();
            if (peek() == u',') {
                advance();
                continue;
            }
            if (peek() == u'}') {
                advance();
                return;
            }
            fail(QStringLiteral("a \",\" or \"}\" is expected after a member, not %1")
                     .arg(quoted()));
        }
    }

    void reportProgress() const
    {
        if (m_stream.progress)
            m_stream.progress(m_at, m_text.size());
    }

    // `streamed`: the elements go to the stream's element handler, not into `array`.
    void parseArray(JsonValue &array, int depth, bool streamed = false)
    {
        bool any = false;
        advance(); // [
        skipSpace();
        if (peek() == u']') {
            advance();
            return;
        }
        for (;;) {
            skipSpace();
            // "[1,]" ends here when trailing commas are allowed; "[,]" does not, since
            // parseValue() finds no value at the comma.
            if (peek() == u']' && m_syntax.trailingCommas && any) {
                advance();
                return;
            }
            any = true;
            if (streamed) {
                m_stream.element(parseValue(depth + 1));
                reportProgress();
            } else {
                array.items.push_back(parseValue(depth + 1));
            }
            skipSpace();
            if (peek() == u',') {
                advance();
                continue;
            }
            if (peek() == u']') {
                advance();
                return;
            }
            fail(QStringLiteral("a \",\" or \"]\" is expected after an array element, not %1")
                     .arg(quoted()));
        }
    }

    int hexDigit(char16_t c) const
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    QString parseString()
    {
        const int startLine = m_line;
        advance(); // "
        QString out;
        for (;;) {
            if (atEnd())
                throwFormatError(m_fileName, startLine, QStringLiteral("a string is never closed"));
            // Copies the plain run at once: most strings have no escape.
            qsizetype run = m_at;
            while (run < m_text.size() && m_text[run] != u'"' && m_text[run] != u'\\')
                ++run;
            if (run > m_at) {
                const QStringView plain = m_text.mid(m_at, run - m_at);
                out += plain;
                // Line breaks inside a string are accepted, and counted here because the run
                // bypasses advance().
                m_line += int(plain.count(u'\n'));
                m_at = run;
                continue;
            }
            const char16_t c = peek();
            advance();
            if (c == u'"')
                return out;
            // A backslash.
            if (atEnd())
                continue; // reported as an unclosed string
            const char16_t e = peek();
            advance();
            switch (e) {
            case u'"':
            case u'\\':
            case u'/':
                out += QChar(e);
                break;
            case u'b':
                out += u'\b';
                break;
            case u'f':
                out += u'\f';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'u': {
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(peek());
                    if (digit < 0)
                        fail(QStringLiteral("\"\\u\" needs four hexadecimal digits"));
                    code = code * 16 + digit;
                    advance();
                }
                out += QChar(char16_t(code));
                break;
            }
            default:
                fail(QStringLiteral("\"\\%1\" is not an escape of JSON").arg(QChar(e)));
            }
        }
    }

    double parseNumber()
    {
        const qsizetype start = m_at;
        if (peek() == u'-')
            ++m_at;
        auto digits = [this] {
            const qsizetype from = m_at;
            while (peek() >= u'0' && peek() <= u'9')
                ++m_at;
            return m_at > from;
        };
        // No digits are taken after a leading 0: "01" gives 0, and the caller then fails on the 1.
        if (peek() == u'0')
            ++m_at;
        else if (!digits())
            fail(QStringLiteral("a number is expected, not %1").arg(quoted()));
        if (peek() == u'.') {
            ++m_at;
            if (!digits())
                fail(QStringLiteral("digits are expected after the decimal point"));
        }
        if (peek() == u'e' || peek() == u'E') {
            ++m_at;
            if (peek() == u'+' || peek() == u'-')
                ++m_at;
            if (!digits())
                fail(QStringLiteral("digits are expected in the exponent"));
        }
        // Integers beyond 2^53 may be rounded: 9007199254740993 comes out as 9007199254740992. Too
        // large an exponent, as in 1e999, gives infinity and no error.
        return m_text.mid(start, m_at - start).toString().toDouble();
    }

    QStringView m_text;
    const QString &m_fileName;
    JsonSyntax m_syntax;
    const JsonStream &m_stream;
    qsizetype m_at = 0;
    int m_line = 1;
};

} // namespace

const JsonValue *JsonValue::member(QStringView key) const
{
    // Searches from the back, so the last of duplicate names wins. The pointer goes into `members`
    // and holds only while that list is unchanged. A value without members gives null.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key)
            return &it->value;
    }
    return nullptr;
}

QString JsonValue::typeName() const
{
    switch (type) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return QStringLiteral("a true or false");
    case Type::Number:
        return QStringLiteral("a number");
    case Type::String:
        return QStringLiteral("a string");
    case Type::Array:
        return QStringLiteral("an array");
    case Type::Object:
        return QStringLiteral("an object");
    }
    return {};
}

JsonValue parseJson(QByteArrayView bytes, const QString &fileName, JsonSyntax syntax)
{
    // The decoded text is a temporary that lives until this statement ends; the result has its own
    // strings and keeps no view into it.
    return parseJsonText(jsonText(bytes, fileName), fileName, syntax);
}

JsonValue parseJsonText(QStringView text, const QString &fileName, JsonSyntax syntax,
                        const JsonStream &stream)
{
    return Parser(text, fileName, syntax, stream).document();
}

QString jsonText(QByteArrayView bytes, const QString &fileName)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder is lazy: the conversion to QString does the work. With `auto` here, hasError()
    // below would be asked before anything was decoded.
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        // The line of the first byte that is not UTF-8: where the decoded text first differs.
        const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
        const qint64 line = bad < 0 ? 0 : QStringView(text).left(bad).count(u'\n') + 1;
        throwFormatError(fileName, line, QStringLiteral("the text is not UTF-8"));
    }
    return text;
}

// Appends in runs: `plain` marks what is not yet written, and only a character that needs an
// escape forces a flush. For a"b, the flush at 1 writes a, the switch writes the escaped quote,
// and the last flush writes b.
void appendJsonString(QByteArray &out, QStringView text)
{
    static const char kHex[] = "0123456789abcdef";
    auto escape = [&out](char16_t c) {
        out += "\\u";
        out += kHex[(c >> 12) & 0xF];
        out += kHex[(c >> 8) & 0xF];
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
    };
    out += '"';
    qsizetype plain = 0; // start of the run not yet appended
    auto flush = [&](qsizetype upTo) {
        if (upTo > plain)
            out += text.mid(plain, upTo - plain).toUtf8();
        // Steps over the character at upTo, which the switch writes in escaped form.
        plain = upTo + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Must come before the surrogate test below, which would escape each half. Both halves
        // stay in one run, as toUtf8() needs them together.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // a pair: UTF-8 as it stands
            continue;
        }
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        flush(i);
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            // Takes control characters without a short form, and lone surrogates, which UTF-8
            // cannot hold; parseString() reads the escape back as the same unit.
            escape(c);
        }
    }
    flush(text.size());
    out += '"';
}

// Never returns, which Parser::fail() relies on to be [[noreturn]].
void throwFormatError(const QString &fileName, qint64 line, const QString &what)
{
    if (line > 0)
        throw PlatformError(Err::InvalidFileFormat,
                            QStringLiteral("%1, line %2: %3").arg(fileName).arg(line).arg(what));
    throw PlatformError(Err::InvalidFileFormat, QStringLiteral("%1: %2").arg(fileName, what));
}

} // namespace tw::snip
