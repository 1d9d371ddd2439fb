/*
 * Cuts a byte stream into length-prefixed messages. append() adds arriving bytes to a buffer and
 * next() takes at most one frame off its front, so one append() may call for several next() calls.
 * Both share the count of refused content bytes still to come: append() drops those before it
 * buffers anything, and next() returns nothing until they are gone. readHeader() turns a header
 * block into a length or an error, and framed() builds the outgoing form.
 */
#include "tools/twsnip/lsp/LspFraming.h"

#include <QByteArrayList>

#include <limits>

namespace tw::snip::lsp {

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";

struct Header
{
    // Stays -1 until a valid Content-Length is read. A length can stand beside an error (a refused
    // charset), which tells next() how much content to skip.
    qsizetype length = -1;
    QString error;
};

// The header block's fields; Content-Length is required, Content-Type may name utf-8 only.
Header readHeader(QByteArrayView block)
{
    Header header;
    for (const QByteArray &line : block.toByteArray().split('\n')) {
        const QByteArray field = line.endsWith('\r') ? line.chopped(1) : line;
        if (field.isEmpty())
            continue;
        const qsizetype colon = field.indexOf(':');
        if (colon <= 0)
            return {-1, QStringLiteral("a header line without a name and a value: \"%1\"")
                            .arg(QString::fromLatin1(field.left(80)))};
        const QByteArray name = field.left(colon).trimmed().toLower();
        const QByteArray value = field.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            // toLongLong() accepts a leading plus sign, hence the separate test for one.
            const qlonglong length = value.toLongLong(&ok);
            if (!ok || length < 0 || value.startsWith('+'))
                return {-1, QStringLiteral("Content-Length is not a number of bytes: \"%1\"")
                                .arg(QString::fromLatin1(value.left(40)))};
            // Where qsizetype is narrower than the parsed number, a huge length stays huge instead
            // of wrapping to a negative one.
            header.length = qsizetype(std::min<qlonglong>(length, std::numeric_limits<qsizetype>::max()));
        } else if (name == "content-type") {
            const QByteArray type = value.toLower();
            const qsizetype charset = type.indexOf("charset=");
            const QByteArray charsetName = charset < 0 ? QByteArray() : type.mid(charset + 8).trimmed();
            if (charset >= 0 && charsetName != "utf-8" && charsetName != "utf8")
                header.error = QStringLiteral("the content's charset is not utf-8: \"%1\"")
                                   .arg(QString::fromLatin1(value.left(80)));
        }
    }
    if (header.length < 0 && header.error.isEmpty())
        header.error = QStringLiteral("the header has no Content-Length");
    return header;
}

} // namespace

void FrameReader::append(QByteArrayView bytes)
{
    // With 10 bytes to skip and 4 arriving, nothing is buffered and 6 remain; with 15 arriving,
    // the last 5 are buffered.
    if (m_skip > 0) {
        const qsizetype dropped = std::min(m_skip, bytes.size());
        m_skip -= dropped;
        bytes = bytes.sliced(dropped);
    }
    m_buffer.append(bytes);
}

std::optional<Frame> FrameReader::next()
{
    if (m_skip > 0)
        return std::nullopt;
    const qsizetype end = m_buffer.indexOf(kHeaderEnd);
    if (end < 0) {
        if (m_buffer.size() <= kHeaderLimit)
            return std::nullopt;
        // Keep what might start the next header's blank line.
        m_buffer = m_buffer.right(kHeaderEnd.size() - 1);
        return Frame{{}, QStringLiteral("a header of more than %1 bytes").arg(kHeaderLimit)};
    }
    const Header header = readHeader(QByteArrayView(m_buffer).first(end));
    const qsizetype contentStart = end + kHeaderEnd.size();
    // Without a length the content's end is unknown, so only the header goes and reading resumes
    // right behind it.
    if (!header.error.isEmpty() && header.length < 0) {
        m_buffer.remove(0, contentStart);
        return Frame{{}, header.error};
    }
    // Content that is not taken is dropped as it arrives, never kept.
    if (!header.error.isEmpty() || header.length > m_limit) {
        // With 70 content bytes held of a refused 200, the buffer is emptied and append() drops
        // the next 130.
        const qsizetype held = m_buffer.size() - contentStart;
        if (held >= header.length) {
            m_buffer.remove(0, contentStart + header.length);
        } else {
            m_skip = header.length - held;
            m_buffer.clear();
        }
        if (!header.error.isEmpty())
            return Frame{{}, header.error};
        return Frame{{}, QStringLiteral("a message of %1 bytes, more than the %2 taken")
                             .arg(header.length)
                             .arg(m_limit)};
    }
    // The header stays in the buffer and is parsed again on the next call.
    if (m_buffer.size() - contentStart < header.length)
        return std::nullopt;
    Frame frame{m_buffer.mid(contentStart, header.length), {}};
    m_buffer.remove(0, contentStart + header.length);
    return frame;
}

QByteArray framed(const QByteArray &content)
{
    return "Content-Length: " + QByteArray::number(content.size()) + "\r\n\r\n" + content;
}

} // namespace tw::snip::lsp
