#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tw::snip::lsp {

// One message of the base protocol as it arrived: its content, or why the frame was not one.
struct Frame
{
    QByteArray content;
    QString error; // empty for a good frame
};

// Reads the base protocol's frames ("Content-Length: N\r\n...\r\n\r\n" and N bytes) from a byte
// stream in whatever pieces it arrives. A bad header is reported as a frame with an error and
// skipped; content over the limit is reported and skipped without being kept, so that nothing a
// client sends makes the server grow without bound.
class FrameReader
{
public:
    static constexpr qsizetype kDefaultLimit = 16 * 1024 * 1024;
    // A header block longer than this without its blank line is not a header.
    static constexpr qsizetype kHeaderLimit = 8 * 1024;

    explicit FrameReader(qsizetype contentLimit = kDefaultLimit) : m_limit(contentLimit) {}

    void append(QByteArrayView bytes);
    // The next whole frame, or nothing until more bytes arrive.
    std::optional<Frame> next();
    // Bytes held for a frame not yet whole.
    qsizetype pending() const noexcept { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qsizetype m_limit;
    qsizetype m_skip = 0; // content bytes of a refused frame still to drop
};

// `content` framed for the wire.
QByteArray framed(const QByteArray &content);

} // namespace tw::snip::lsp
