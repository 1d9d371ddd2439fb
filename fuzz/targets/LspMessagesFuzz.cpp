// What a client sends to `twsnip lsp`: the input is the byte stream after an initialize and the
// opening of a document, cut into pieces of the size its first byte gives, read by the frame
// reader and handled by the server over a small library of its own.
//
// Invariants: nothing the stream holds escapes the server as an exception; every message the
// server sends is one frame of a JSON object of JSON-RPC 2.0; the reader never keeps more than a
// frame's limit and a header's; once exit was handled, nothing more is.

#include "FuzzCheck.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "tools/twsnip/lsp/LanguageServer.h"
#include "tools/twsnip/lsp/LspFraming.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

using namespace tw;
using namespace tw::snip::lsp;

namespace {

constexpr qsizetype kLimit = 4096;

QTemporaryDir *libraryFolder()
{
    static QTemporaryDir folder;
    return &folder;
}

void checkMessages(const std::vector<QByteArray> &messages)
{
    for (const QByteArray &message : messages) {
        FrameReader reader;
        reader.append(message);
        const std::optional<Frame> frame = reader.next();
        fuzz::check(frame && frame->error.isEmpty() && reader.pending() == 0, "one whole frame",
                    QString::fromUtf8(message.left(200)));
        const QJsonDocument json = QJsonDocument::fromJson(frame->content);
        fuzz::check(json.isObject() && json.object().value(QStringLiteral("jsonrpc")) == QStringLiteral("2.0"),
                    "a JSON-RPC 2.0 object", QString::fromUtf8(frame->content.left(200)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    const QString path = libraryFolder()->filePath(QStringLiteral("twsnip32.mdb"));
    const std::shared_ptr<dao::Database> db = CodeBlockRows::createLibraryFile(path);
    const auto rows = db->OpenRecordset(CodeBlockSources::editor());
    CodeBlock block;
    block.description = QStringLiteral("Error handler");
    block.code = QStringLiteral("On Error GoTo <#1#>_Err\r\n<#1#>_Err:\r\n@Resume Next <#9#>\r\n");
    block.env = 1;
    block.parNames[0] = QStringLiteral("Label");
    CodeBlockRows::appendBlock(*rows, block);
    block.description = QStringLiteral("Declare");
    block.code = QStringLiteral("Dim <#1#> As <#2#>");
    block.parNames[1] = QStringLiteral("Type");
    CodeBlockRows::appendBlock(*rows, block);
    rows->Close();
    db->Close();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    LanguageServer server(libraryFolder()->path());
    FrameReader reader(kLimit);
    const QByteArray opening =
        framed(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}}}})") +
        framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///m/A.bas","languageId":"vb","version":1,"text":"Sub A()\r\n    err\r\nEnd Sub\r\n"}}})");
    const auto feed = [&](QByteArrayView bytes) {
        reader.append(bytes);
        fuzz::check(reader.pending() <= kLimit + FrameReader::kHeaderLimit + bytes.size(),
                    "the reader keeps no more than a frame");
        std::vector<Frame> frames;
        while (std::optional<Frame> frame = reader.next())
            frames.push_back(std::move(*frame));
        if (server.exited())
            return;
        checkMessages(server.handle(frames));
    };
    feed(opening);
    const qsizetype piece = input.isEmpty() ? 1 : 1 + std::uint8_t(input[0]) % 64;
    for (qsizetype at = 1; at < input.size(); at += piece)
        feed(QByteArrayView(input).sliced(at, std::min(piece, input.size() - at)));
    return 0;
}
