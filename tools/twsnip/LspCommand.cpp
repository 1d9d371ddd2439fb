// twsnip lsp: the language server on standard input and output.
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/lsp/LanguageServer.h"
#include "tools/twsnip/lsp/LspFraming.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <unistd.h>

namespace tw::snip {

namespace {

// write() may take only some of the bytes, so this goes on from where it stopped until all are
// out. False leaves the reason in errno for the caller's message.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        // A signal interrupted the call before anything was written; it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

Outcome lspCommand(const Invocation &run)
{
    // A client that goes away is seen as a failed write, not as a signal that ends the server.
    std::signal(SIGPIPE, SIG_IGN);
    lsp::LanguageServer server(run.libraryFolder);
    lsp::FrameReader reader;
    // One buffer serves every read; only the first n bytes of it are valid after each.
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (!server.exited()) {
        const ssize_t n = ::read(STDIN_FILENO, chunk.data(), std::size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(QStringLiteral("lsp: standard input could not be read: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
        // End of input before the server has exited is an error with status 1, unlike the normal
        // end below.
        if (n == 0)
            return failed(QStringLiteral("lsp: the client closed standard input without exit"));
        reader.append(QByteArrayView(chunk.constData(), n));
        std::vector<lsp::Frame> frames;
        // One read can bring several frames or only part of one, so all complete frames are taken
        // out and handled together, and with none the loop reads on.
        while (std::optional<lsp::Frame> frame = reader.next())
            frames.push_back(std::move(*frame));
        if (frames.empty())
            continue;
        for (const QByteArray &message : server.handle(frames)) {
            if (!writeAll(STDOUT_FILENO, message))
                return failed(QStringLiteral("lsp: standard output could not be written: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    return {server.exitCode(), {}, {}};
}

} // namespace tw::snip
