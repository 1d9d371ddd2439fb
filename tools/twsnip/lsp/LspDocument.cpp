/*
 * Holds the text of an open document and translates between the client's line and character
 * positions and offsets into the UTF-16 string. Edits go through replace() or replaceAll(), which
 * also move the remembered places, so an index from addPlace() keeps pointing at its text. CR, LF
 * and CR LF each end a line, here and in the conversions both ways.
 */
#include "tools/twsnip/lsp/LspDocument.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace tw::snip::lsp {

namespace {

// The offset where line `line` starts, or -1 past the last line.
qsizetype lineStart(const QString &text, qsizetype line)
{
    qsizetype at = 0;
    for (qsizetype n = 0; n < line; ++n) {
        while (at < text.size() && text[at] != u'\r' && text[at] != u'\n')
            ++at;
        // Text that ends with a line break still has an empty last line, whose start is the text's
        // size.
        if (at == text.size())
            return -1;
        at += text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
    }
    return at;
}

qsizetype lineEndFrom(const QString &text, qsizetype at)
{
    while (at < text.size() && text[at] != u'\r' && text[at] != u'\n')
        ++at;
    return at;
}

// UTF-8 bytes of a UTF-16 run.
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is one character of four bytes; a lone surrogate counts as three
            // below.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

} // namespace

// Out-of-range positions are moved into the text: past the last line to its end, past a line's end
// to just before the break.
qsizetype LspDocument::offsetOf(Position position, PositionEncoding encoding) const
{
    if (position.line < 0 || position.character < 0)
        return 0;
    const qsizetype start = lineStart(m_text, position.line);
    if (start < 0)
        return m_text.size();
    const qsizetype end = lineEndFrom(m_text, start);
    if (encoding == PositionEncoding::Utf16)
        return std::min(start + position.character, end);
    qsizetype at = start;
    qsizetype bytes = 0;
    while (at < end && bytes < position.character) {
        // Steps over a surrogate pair whole, so the offset never splits one. In "aéb", character 3
        // is offset 2, after one and two bytes.
        const qsizetype step =
            m_text[at].isHighSurrogate() && at + 1 < end && m_text[at + 1].isLowSurrogate() ? 2 : 1;
        bytes += utf8Length(QStringView(m_text).sliced(at, step));
        at += step;
    }
    return at;
}

Position LspDocument::positionOf(qsizetype offset, PositionEncoding encoding) const
{
    offset = std::clamp<qsizetype>(offset, 0, m_text.size());
    Position position;
    qsizetype start = 0;
    for (qsizetype at = 0; at < offset; ++at) {
        const char16_t c = m_text[at].unicode();
        // The CR of a CR LF doesn't count, its LF does, so the pair adds one line.
        if (c == u'\n' || (c == u'\r' && !(at + 1 < m_text.size() && m_text[at + 1] == u'\n'))) {
            ++position.line;
            start = at + 1;
        }
    }
    const QStringView before = QStringView(m_text).sliced(start, offset - start);
    position.character = encoding == PositionEncoding::Utf16 ? before.size() : utf8Length(before);
    return position;
}

void LspDocument::replaceAll(QString text)
{
    m_text = std::move(text);
    // What became of the old text is unknown, so places are only kept within the new one.
    for (qsizetype &place : m_places)
        place = std::min(place, m_text.size());
}

void LspDocument::replace(qsizetype from, qsizetype to, const QString &text)
{
    from = std::clamp<qsizetype>(from, 0, m_text.size());
    to = std::clamp<qsizetype>(to, from, m_text.size());
    m_text.replace(from, to - from, text);
    for (qsizetype &place : m_places) {
        // With 2 to 5 replaced by one letter, a place at 10 moves to 8 and one at 4 to 2.
        if (place >= to)
            place += text.size() - (to - from);
        else if (place > from)
            place = from; // its text was replaced: it starts where the new text does
    }
}

std::size_t LspDocument::addPlace(qsizetype offset)
{
    m_places.push_back(std::clamp<qsizetype>(offset, 0, m_text.size()));
    return m_places.size() - 1;
}

QString LspDocument::moduleName() const
{
    // The name written in the source wins over the file's.
    static const QRegularExpression attribute(
        QStringLiteral(R"re(^[ \t]*Attribute[ \t]+VB_Name[ \t]*=[ \t]*"([^"\r\n]*)")re"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = attribute.match(m_text);
    if (match.hasMatch())
        return match.captured(1);
    const QUrl url(m_uri);
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    // Drops the last suffix only: "My.Module.bas" gives "My.Module".
    return QFileInfo(path).completeBaseName();
}

// The first line break decides for the whole document; without one it is LF.
QString LspDocument::lineEnd() const
{
    const qsizetype at = lineEndFrom(m_text, 0);
    if (at == m_text.size())
        return QStringLiteral("\n");
    if (m_text[at] == u'\r')
        return at + 1 < m_text.size() && m_text[at + 1] == u'\n' ? QStringLiteral("\r\n")
                                                                   : QStringLiteral("\r");
    return QStringLiteral("\n");
}

} // namespace tw::snip::lsp
