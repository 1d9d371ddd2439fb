#pragma once

#include "data/CodeBlock.h"
#include "tools/twsnip/BlockIndex.h"
#include "tools/twsnip/lsp/LspDocument.h"
#include "tools/twsnip/lsp/LspFraming.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tw {
class LibraryChanges;
}

namespace tw::snip {
class SnipLibrary;
}

namespace tw::snip::lsp {

// The language server behind `twsnip lsp`: the library's blocks as completions in a Visual Basic
// source, the values typed into them remembered when the document is saved. It takes the
// messages a client sent, in the order they came, and gives the messages to send back;
// reading and writing the stream is the caller's.
class LanguageServer
{
public:
    // `libraryFolder` as --library gives it (else the settings' library), opened at initialize.
    explicit LanguageServer(std::optional<QString> libraryFolder);
    ~LanguageServer();
    LanguageServer(const LanguageServer &) = delete;
    LanguageServer &operator=(const LanguageServer &) = delete;

    // Handles the frames that arrived together: a request that a later $/cancelRequest of the
    // same batch cancels is answered as cancelled, unhandled.
    std::vector<QByteArray> handle(const std::vector<Frame> &frames);

    bool exited() const noexcept { return m_exitCode.has_value(); }
    // 0 after shutdown and exit, 1 after an exit without shutdown.
    int exitCode() const noexcept { return m_exitCode.value_or(1); }

private:
    struct Pending
    {
        std::int32_t blockId;
        std::size_t place;
    };

    void handleMessage(const QJsonObject &message, const std::vector<QJsonValue> &cancelled,
                       std::vector<QByteArray> &out);
    QJsonValue request(const QString &method, const QJsonValue &params, std::vector<QByteArray> &out);
    void notification(const QString &method, const QJsonValue &params, std::vector<QByteArray> &out);

    QJsonObject initialize(const QJsonObject &params);
    QJsonObject completion(const QJsonObject &params, std::vector<QByteArray> &out);
    QJsonObject resolve(QJsonObject item);
    QJsonValue executeCommand(const QJsonObject &params);
    void didOpen(const QJsonObject &params);
    void didChange(const QJsonObject &params);
    void didSave(const QJsonObject &params, std::vector<QByteArray> &out);
    void didClose(const QJsonObject &params);

    // Opens the library that --library or the settings name, and listens for its changes.
    void openLibrary();
    // The blocks the Insert Code list shows, in its order, as a search needs them; read again
    // when the library changed.
    const BlockIndex &index();
    // Whole rows of the blocks an answer shows, read when first asked for and kept until the
    // library changes; nothing for a key the library no longer holds.
    void readRows(std::span<const std::int32_t> ids);
    const CodeBlock *row(std::int32_t id);
    LspDocument &document(const QJsonObject &params);
    QString libraryStamp() const;

    std::optional<QString> m_libraryFolder;
    std::unique_ptr<SnipLibrary> m_library;
    std::unique_ptr<LibraryChanges> m_changes; // on m_library's database
    QString m_libraryPath;
    BlockIndex m_index;
    std::unordered_map<std::int32_t, CodeBlock> m_rows;
    QString m_stamp;
    QDateTime m_readAt;
    std::unordered_set<std::int32_t> m_toldUnfillable; // blocks said to be unfillable

    std::unordered_map<QString, LspDocument> m_documents;
    std::unordered_map<QString, std::vector<Pending>> m_pending;

    bool m_initialized = false;
    bool m_shutdown = false;
    std::optional<int> m_exitCode;
    PositionEncoding m_encoding = PositionEncoding::Utf16;
    bool m_snippets = false;
};

} // namespace tw::snip::lsp
