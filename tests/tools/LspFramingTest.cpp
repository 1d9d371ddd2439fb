// The base protocol's frames, read from a stream however it is cut.
#include "tools/twsnip/lsp/LspFraming.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace tw::snip::lsp {

namespace {

// Takes frames until next() has no complete one to give, leaving a partial frame in the reader for
// a later append. Frames that carry an error are collected like the good ones.
std::vector<Frame> readAll(FrameReader &reader)
{
    std::vector<Frame> frames;
    while (std::optional<Frame> frame = reader.next())
        frames.push_back(std::move(*frame));
    return frames;
}

TEST(LspFraming, ReadsFramesHoweverTheStreamIsCut)
{
    // The second header is in lower case and has an extra Content-Type line. The third content is
    // three characters but four bytes in UTF-8, so a length counted in characters would cut it
    // short.
    const QByteArray stream = framed("{\"a\":1}") +
                              "content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[]" +
                              framed(QByteArray("\"\xc3\xa9\""));
    // Pieces of one byte split the header names, the line ends and the two-byte character; the
    // last size delivers the whole stream at once.
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), stream.size()}) {
        FrameReader reader;
        std::vector<Frame> frames;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
            for (Frame &frame : readAll(reader))
                frames.push_back(std::move(frame));
        }
        ASSERT_EQ(frames.size(), 3u) << piece;
        EXPECT_EQ(frames[0].content, "{\"a\":1}");
        EXPECT_EQ(frames[1].content, "[]");
        EXPECT_EQ(frames[2].content, QByteArray("\"\xc3\xa9\""));
        // Nothing may be left over, or the next frame would start at the wrong byte.
        EXPECT_EQ(reader.pending(), 0);
    }
}

TEST(LspFraming, SaysWhatIsWrongWithABadFrameAndReadsTheNext)
{
    const struct
    {
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"Content-Type: x\r\n\r\n", QStringLiteral("the header has no Content-Length")},
        {"Content-Length: -3\r\n\r\n", QStringLiteral("Content-Length is not a number of bytes: \"-3\"")},
        {"Content-Length: 12a\r\n\r\n", QStringLiteral("Content-Length is not a number of bytes: \"12a\"")},
        {"garbage\r\n\r\n", QStringLiteral("a header line without a name and a value: \"garbage\"")},
        {"Content-Length: 2\r\nContent-Type: application/json; charset=latin1\r\n\r\nxx",
         QStringLiteral("the content's charset is not utf-8: \"application/json; charset=latin1\"")},
    };
    for (const auto &c : cases) {
        FrameReader reader;
        // A good frame follows directly, to show that the reader finds its place again after the
        // error.
        reader.append(c.bytes + framed("{}"));
        const std::vector<Frame> frames = readAll(reader);
        // A lower bound, because the test fixes just the first error and the last frame.
        ASSERT_GE(frames.size(), 2u) << c.bytes.toStdString();
        EXPECT_EQ(frames[0].error, c.error);
        EXPECT_EQ(frames.back().content, "{}");
        EXPECT_TRUE(frames.back().error.isEmpty());
    }
}

TEST(LspFraming, DropsWhatIsTooLargeWithoutKeepingIt)
{
    FrameReader reader(100);
    reader.append("Content-Length: 1000\r\n\r\n");
    reader.append(QByteArray(400, 'x'));
    std::vector<Frame> frames = readAll(reader);
    ASSERT_EQ(frames.size(), 1u);
    // The error arrives when 400 of the 1000 announced bytes are in, so the reader does not wait
    // for the rest.
    EXPECT_EQ(frames[0].error, QStringLiteral("a message of 1000 bytes, more than the 100 taken"));
    reader.append(QByteArray(600, 'x') + framed("{}"));
    // Checked before next() is called: the 600 bytes that complete the refused message are already
    // gone after append, and only the new frame is held.
    EXPECT_EQ(reader.pending(), framed("{}").size());
    frames = readAll(reader);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].content, "{}");

    // A header without its end is not kept beyond its limit either.
    reader.append(QByteArray(FrameReader::kHeaderLimit + 10, 'h'));
    frames = readAll(reader);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].error.isEmpty());
    // Up to three bytes may stay, as many as a header's closing "\r\n\r\n" can have before its
    // last byte arrives.
    EXPECT_LT(reader.pending(), 4);
}

} // namespace

} // namespace tw::snip::lsp
