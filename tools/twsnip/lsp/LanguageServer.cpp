/*
 * Answers a client's language server messages: it offers library blocks as completions in open
 * documents and, on save, stores the values found in the inserted text. handle() parses a batch of
 * frames, and handleMessage() passes each message to request() or notification(), which fill one
 * list of answers. Completion ranks the word before the cursor through index(), then takes whole
 * rows from m_rows. Each item carries a command that executeCommand() turns into a pending place
 * in the document, where didSave() later matches the text against the block's template. initialize
 * must come first, since it settles the encoding that later positions are read in.
 */
#include "tools/twsnip/lsp/LanguageServer.h"

#include "data/BlockFilling.h"
#include "data/CodeBlockRows.h"
#include "data/DatabaseLocation.h"
#include "data/LibraryChanges.h"
#include "platform/runtime/PlatformError.h"
#include "tools/twsnip/BlockFill.h"
#include "tools/twsnip/FuzzyMatch.h"
#include "tools/twsnip/ListIndex.h"
#include "tools/twsnip/SnipLibrary.h"
#include "tools/twsnip/lsp/SnippetText.h"
#include "tools/twsnip/lsp/TemplateMatch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

#include <sys/stat.h>

namespace tw::snip::lsp {

namespace {

// The protocol's error codes.
enum ErrorCode {
    // Answers both a frame that the framing rejected and content that is not JSON.
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    // Stands for an exception other than RequestError that ended a request, such as one thrown
    // while the library is opened.
    RequestFailed = -32803,
    RequestCancelled = -32800,
};

// Thrown by the parameter readers and the handlers, caught in handleMessage(). For a request the
// code and message become the error response; for a notification, which has no response, only the
// message is written to stderr.
struct RequestError
{
    int code;
    QString message;
};

// A completion list is cut here; the client asks again as the word grows.
constexpr std::size_t kMostItems = 100;
// Whole rows kept for the answers' items at most: a few megabytes.
constexpr std::size_t kMostRowsKept = 2000;
// A team library made before its schema told of changes is read again after this long.
constexpr qint64 kServerRereadMs = 5000;

// The same name is announced by initialize(), attached to each completion item and checked by
// executeCommand(), so the three must agree.
const QString kRememberCommand = QStringLiteral("twsnip.remember");

// The result is framed already, so the caller can write each element of the output list as it is.
QByteArray encoded(const QJsonObject &message)
{
    return framed(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QByteArray response(const QJsonValue &id, const QJsonValue &result)
{
    return encoded({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("result"), result}});
}

// `id` is null when the message's own id could not be read or had a wrong type.
QByteArray errorResponse(const QJsonValue &id, int code, const QString &message)
{
    return encoded({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code},
                                                          {QStringLiteral("message"), message}}}});
}

// Something the user should see: window/logMessage, 1 error ... 4 log.
QByteArray logMessage(int type, const QString &message)
{
    return encoded({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                    {QStringLiteral("method"), QStringLiteral("window/logMessage")},
                    {QStringLiteral("params"), QJsonObject{{QStringLiteral("type"), type},
                                                           {QStringLiteral("message"), message}}}});
}

// A missing key gives an undefined value, which is no object either, so absent and mistyped
// parameters end in the same error.
QJsonObject objectParam(const QJsonObject &params, const char *name)
{
    const QJsonValue value = params.value(QLatin1String(name));
    if (!value.isObject())
        throw RequestError{InvalidParams, QStringLiteral("\"%1\" is not an object").arg(QLatin1String(name))};
    return value.toObject();
}

// Only the type is checked: an empty string passes.
QString stringParam(const QJsonObject &params, const char *name)
{
    const QJsonValue value = params.value(QLatin1String(name));
    if (!value.isString())
        throw RequestError{InvalidParams, QStringLiteral("\"%1\" is not a string").arg(QLatin1String(name))};
    return value.toString();
}

// Reads a line, or a character within a line. 12 passes; -1, 2.5, 2e9, "12" and a missing value
// throw.
qsizetype numberParam(const QJsonObject &params, const char *name)
{
    const QJsonValue value = params.value(QLatin1String(name));
    const double number = value.toDouble(-1);
    // The range is tested before the cast to qint64, because converting a double outside the
    // integer's range is undefined. The cast and back then finds fractions: 2.5 becomes 2 and
    // differs.
    if (!value.isDouble() || number < 0 || number > 1e9 || number != double(qint64(number)))
        throw RequestError{InvalidParams,
                           QStringLiteral("\"%1\" is not a number of 0 or more").arg(QLatin1String(name))};
    return qsizetype(number);
}

// The character is still counted in the client's encoding; LspDocument::offsetOf() turns it into
// an index of the text.
Position positionParam(const QJsonObject &params, const char *name)
{
    const QJsonObject position = objectParam(params, name);
    return {numberParam(position, "line"), numberParam(position, "character")};
}

QJsonObject positionJson(Position position)
{
    return {{QStringLiteral("line"), double(position.line)},
            {QStringLiteral("character"), double(position.character)}};
}

// Decides how far completion() walks back from the cursor, and so which text an accepted item
// replaces.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Parameter names of the block, for the item's detail.
QString parameterNames(const CodeBlock &block)
{
    QStringList names;
    for (const std::optional<QString> &name : block.parNames) {
        // Unset and empty names are left out, so "Title", unset, "", "Buttons" gives "Title,
        // Buttons".
        if (name && !name->isEmpty())
            names << *name;
    }
    return names.join(QStringLiteral(", "));
}

// The values an insertion starts with: those the block holds, and the name of the module it goes
// into.
BlockFilling::Values valuesFor(const CodeBlock &block, const QString &moduleName)
{
    BlockFilling::Values values = BlockFilling::valuesOf(block);
    // Parameters fill the slots 0 to ParameterCount - 1, and the slot after them is the module
    // name's. didSave() reads the matched values by the same layout.
    values[CodeBlock::ParameterCount] = Variant(moduleName);
    return values;
}

// A Markdown code fence around `text` that no run of backquotes in it closes early.
QString fenced(const QString &text)
{
    QString fence = QStringLiteral("```");
    // Each turn makes the fence one longer, so it ends one longer than the longest run in the
    // text: a run of four backquotes gives a fence of five.
    while (text.contains(fence))
        fence += u'`';
    return fence + QStringLiteral("vb\n") + text + u'\n' + fence;
}

} // namespace

// Nothing is opened here, so a library that can't be opened doesn't keep the server from starting.
LanguageServer::LanguageServer(std::optional<QString> libraryFolder)
    : m_libraryFolder(std::move(libraryFolder))
{}

// Defined here because the header only declares SnipLibrary and LibraryChanges, and unique_ptr
// needs the whole types to delete them.
LanguageServer::~LanguageServer() = default;

// Works in two passes: all frames are parsed and the cancelled ids gathered before the first
// message is handled, otherwise a request would run before its cancellation was seen. Errors for
// unreadable frames therefore come ahead of the batch's other answers.
std::vector<QByteArray> LanguageServer::handle(const std::vector<Frame> &frames)
{
    std::vector<QByteArray> out;
    std::vector<QJsonObject> messages;
    std::vector<QJsonValue> cancelled;
    for (const Frame &frame : frames) {
        if (!frame.error.isEmpty()) {
            std::fprintf(stderr, "twsnip lsp: a frame was not read: %s\n", qPrintable(frame.error));
            out.push_back(errorResponse(QJsonValue::Null, ParseError,
                                        QStringLiteral("The message was not read: %1").arg(frame.error)));
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument json = QJsonDocument::fromJson(frame.content, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            out.push_back(errorResponse(QJsonValue::Null, ParseError,
                                        QStringLiteral("The message is not JSON: %1 at byte %2")
                                            .arg(parseError.errorString())
                                            .arg(parseError.offset)));
            continue;
        }
        if (!json.isObject()) {
            out.push_back(errorResponse(QJsonValue::Null, InvalidRequest,
                                        QStringLiteral("The message is not a JSON object")));
            continue;
        }
        const QJsonObject message = json.object();
        // A cancellation without an id adds an undefined value, which equals no string or number
        // and so cancels nothing.
        if (message.value(QStringLiteral("method")) == QStringLiteral("$/cancelRequest"))
            cancelled.push_back(message.value(QStringLiteral("params")).toObject().value(QStringLiteral("id")));
        messages.push_back(message);
    }
    for (const QJsonObject &message : messages) {
        // Messages that follow an exit in the same batch are dropped without an answer.
        if (exited())
            break;
        handleMessage(message, cancelled, out);
    }
    return out;
}

void LanguageServer::handleMessage(const QJsonObject &message,
                                   const std::vector<QJsonValue> &cancelled,
                                   std::vector<QByteArray> &out)
{
    const QJsonValue id = message.value(QStringLiteral("id"));
    const bool hasId = message.contains(QStringLiteral("id"));
    const QJsonValue method = message.value(QStringLiteral("method"));
    // A null id is refused too. Past this check an id is a string or a number, so it can be
    // compared with the cancelled ones and sent back.
    if (hasId && !id.isString() && !id.isDouble()) {
        out.push_back(errorResponse(QJsonValue::Null, InvalidRequest,
                                    QStringLiteral("The id is not a number or a string")));
        return;
    }
    if (!method.isString()) {
        // A response to a request of ours: the server sends none, so there is nothing to match.
        if (hasId && (message.contains(QStringLiteral("result")) || message.contains(QStringLiteral("error"))))
            return;
        out.push_back(errorResponse(hasId ? id : QJsonValue(QJsonValue::Null), InvalidRequest,
                                    QStringLiteral("The message has no method")));
        return;
    }
    const QJsonValue params = message.value(QStringLiteral("params"));
    // Without an id the message is a notification and must get no response, even when it fails.
    if (!hasId) {
        try {
            notification(method.toString(), params, out);
        } catch (const RequestError &error) {
            // A malformed notification goes to stderr only; other failures reach the user through
            // window/logMessage.
            std::fprintf(stderr, "twsnip lsp: %s: %s\n", qPrintable(method.toString()),
                         qPrintable(error.message));
        } catch (...) {
            out.push_back(logMessage(1, caughtError().description()));
        }
        return;
    }
    // Tested before request() is called, so a cancelled request changes no state. It still gets an
    // answer, as the client waits for one per id.
    if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end()) {
        out.push_back(errorResponse(id, RequestCancelled, QStringLiteral("The request was cancelled")));
        return;
    }
    try {
        // `out` is passed along for log messages, which are therefore sent before the response to
        // the request that caused them.
        const QJsonValue result = request(method.toString(), params, out);
        out.push_back(response(id, result));
    } catch (const RequestError &error) {
        out.push_back(errorResponse(id, error.code, error.message));
    } catch (...) {
        out.push_back(errorResponse(id, RequestFailed, caughtError().description()));
    }
}

// The order of the checks is the server's life cycle: initialize once, then requests until
// shutdown, after which each further request is refused.
QJsonValue LanguageServer::request(const QString &method, const QJsonValue &params,
                                   std::vector<QByteArray> &out)
{
    if (method == QLatin1String("initialize")) {
        if (m_initialized)
            throw RequestError{InvalidRequest, QStringLiteral("The server is initialized already")};
        return initialize(params.toObject());
    }
    if (!m_initialized)
        throw RequestError{ServerNotInitialized, QStringLiteral("The server is not initialized yet")};
    if (m_shutdown)
        throw RequestError{InvalidRequest, QStringLiteral("The server is shutting down")};
    // Stands before the test of the params because shutdown comes without any.
    if (method == QLatin1String("shutdown")) {
        m_shutdown = true;
        return QJsonValue::Null;
    }
    if (!params.isObject())
        throw RequestError{InvalidParams, QStringLiteral("The params are not an object")};
    if (method == QLatin1String("textDocument/completion"))
        return completion(params.toObject(), out);
    if (method == QLatin1String("completionItem/resolve"))
        return resolve(params.toObject());
    if (method == QLatin1String("workspace/executeCommand"))
        return executeCommand(params.toObject());
    throw RequestError{MethodNotFound, QStringLiteral("Unknown method %1").arg(method)};
}

// didOpen, didChange and didClose keep the text in step with the client's; didSave is the one that
// writes to the library.
void LanguageServer::notification(const QString &method, const QJsonValue &params,
                                  std::vector<QByteArray> &out)
{
    // Taken before the state is tested, so that a client can end the server at any time, even
    // before initialize. Setting m_exitCode is what makes exited() true.
    if (method == QLatin1String("exit")) {
        m_exitCode = m_shutdown ? 0 : 1;
        return;
    }
    if (!m_initialized || m_shutdown)
        return; // dropped, as the protocol asks
    const QJsonObject object = params.toObject();
    if (method == QLatin1String("textDocument/didOpen"))
        didOpen(object);
    else if (method == QLatin1String("textDocument/didChange"))
        didChange(object);
    else if (method == QLatin1String("textDocument/didSave"))
        didSave(object, out);
    else if (method == QLatin1String("textDocument/didClose"))
        didClose(object);
    // initialized, $/cancelRequest, $/setTrace and the rest need nothing of this server.
}

// Settles the encoding and the snippet support for the whole session, then tries the library.
QJsonObject LanguageServer::initialize(const QJsonObject &params)
{
    const QJsonObject capabilities = params.value(QStringLiteral("capabilities")).toObject();
    // The client's encodings in its order of preference; UTF-16 is what every client takes.
    const QJsonArray encodings = capabilities.value(QStringLiteral("general"))
                                     .toObject()
                                     .value(QStringLiteral("positionEncodings"))
                                     .toArray();
    // The first encoding known here wins: "utf-32", "utf-8", "utf-16" gives UTF-8, while "utf-16",
    // "utf-8" stops at once. With no list or no match m_encoding keeps its initial UTF-16.
    for (const QJsonValue &encoding : encodings) {
        if (encoding == QStringLiteral("utf-16"))
            break;
        if (encoding == QStringLiteral("utf-8")) {
            m_encoding = PositionEncoding::Utf8;
            break;
        }
    }
    // A missing level gives an empty object, so a client that doesn't mention snippets gets false
    // and plain text insertions.
    m_snippets = capabilities.value(QStringLiteral("textDocument"))
                     .toObject()
                     .value(QStringLiteral("completion"))
                     .toObject()
                     .value(QStringLiteral("completionItem"))
                     .toObject()
                     .value(QStringLiteral("snippetSupport"))
                     .toBool();
    // Set before the library is tried: a failure there must not leave the server refusing
    // requests.
    m_initialized = true;
    try {
        openLibrary();
    } catch (...) {
        // Said at each completion too; the server runs, so that a library made later is found.
        std::fprintf(stderr, "twsnip lsp: %s\n", qPrintable(caughtError().description()));
    }
    // Sync kind 2 asks for changes as ranges, which didChange() applies. The text is not asked for
    // at save, since m_documents has it by then.
    return {
        {QStringLiteral("capabilities"),
         QJsonObject{
             {QStringLiteral("positionEncoding"),
              m_encoding == PositionEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("utf-16")},
             {QStringLiteral("textDocumentSync"),
              QJsonObject{{QStringLiteral("openClose"), true},
                          {QStringLiteral("change"), 2},
                          {QStringLiteral("save"), QJsonObject{{QStringLiteral("includeText"), false}}}}},
             {QStringLiteral("completionProvider"), QJsonObject{{QStringLiteral("resolveProvider"), true}}},
             {QStringLiteral("executeCommandProvider"),
              QJsonObject{{QStringLiteral("commands"), QJsonArray{kRememberCommand}}}},
         }},
        {QStringLiteral("serverInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("twsnip")},
                     {QStringLiteral("version"), QStringLiteral(TW_VERSION)}}},
    };
}

// A value that differs once the library file was written, replaced or removed; index() compares it
// with the one of its last reading.
QString LanguageServer::libraryStamp() const
{
    // A server has no file to look at, so its stamp stays empty and index() relies on the told
    // changes or the time instead.
    if (DatabaseLocation::isServer(m_libraryPath))
        return {};
    // A write of SQLite's changes the file's time to the nanosecond; a replaced file has another
    // inode.
    struct stat file = {};
    // A file that is gone has a stamp of its own, so both its removal and its return count as
    // changes.
    if (::stat(QFile::encodeName(m_libraryPath).constData(), &file) != 0)
        return QStringLiteral("missing");
    return QStringLiteral("%1.%2/%3/%4")
        .arg(qint64(file.st_mtim.tv_sec))
        .arg(qint64(file.st_mtim.tv_nsec))
        .arg(qint64(file.st_size))
        .arg(quint64(file.st_ino));
}

void LanguageServer::openLibrary()
{
    // m_changes works on m_library's database, so it goes first and is made last. If opening
    // throws, it stays null, and the next index() tries again.
    m_changes.reset();
    m_library.reset();
    m_libraryPath = libraryPath(m_libraryFolder);
    m_library = std::make_unique<SnipLibrary>(m_libraryPath);
    m_changes = std::make_unique<LibraryChanges>(m_library->database());
    // An invalid time forces index() to read, whatever the stamp says.
    m_readAt = {};
}

// The reference is to m_index, which a later call may overwrite, so use it before asking again.
const BlockIndex &LanguageServer::index()
{
    // Null when the library failed to open at initialize or at an earlier completion; an exception
    // from here becomes the answer to the request.
    if (!m_changes)
        openLibrary();
    // Stamp and time are taken before the reading. A write that falls during the reading then
    // leaves a differing stamp for the next request, where one taken afterwards would hide it.
    const QString stamp = libraryStamp();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // What was told is taken before the reading: a change told later is read at the next request.
    const bool told = m_changes->isTold() && m_changes->changed();
    bool stale = !m_readAt.isValid() || stamp != m_stamp || told;
    // With no told changes and no file stamp, age decides: an index read 4000 ms ago is used
    // again, one read 5001 ms ago is not.
    if (DatabaseLocation::isServer(m_libraryPath) && !m_changes->isTold())
        stale = stale || m_readAt.msecsTo(now) > kServerRereadMs;
    if (!stale)
        return m_index;
    m_index = readListIndex(m_library->database(), m_libraryPath);
    // The rows belong to the old index and may hold changed texts or deleted blocks.
    m_rows.clear();
    m_stamp = stamp;
    m_readAt = now;
    return m_index;
}

void LanguageServer::readRows(std::span<const std::int32_t> ids)
{
    // Gathered first so that one call reads all of them, and a row kept from an earlier answer
    // costs no query.
    std::vector<std::int32_t> missing;
    for (const std::int32_t id : ids) {
        if (!m_rows.contains(id))
            missing.push_back(id);
    }
    if (missing.empty())
        return;
    // Rows of earlier answers are dropped rather than kept without bound.
    if (m_rows.size() + missing.size() > kMostRowsKept)
        m_rows.clear();
    for (CodeBlock &block : CodeBlockRows::readBlocks(m_library->database(), missing))
        m_rows.insert_or_assign(block.id, std::move(block));
}

// The pointer leads into m_rows, so it holds until that row is erased or the map is cleared, which
// a later readRows() or index() may do. Fetch it anew for each block.
const CodeBlock *LanguageServer::row(std::int32_t id)
{
    // The library may have failed to open, and unlike index() this does not try again.
    if (!m_library)
        return nullptr;
    const std::int32_t ids[] = {id};
    readRows(ids);
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : &found->second;
}

// For requests and changes that need an open document. The reference lasts until the document is
// closed or opened anew.
LspDocument &LanguageServer::document(const QJsonObject &params)
{
    const QString uri = stringParam(objectParam(params, "textDocument"), "uri");
    const auto found = m_documents.find(uri);
    if (found == m_documents.end())
        throw RequestError{InvalidParams, QStringLiteral("The document %1 is not open").arg(uri)};
    return found->second;
}

// Builds the list from the ranked blocks, each with its full text, so that accepting one needs no
// further request.
QJsonObject LanguageServer::completion(const QJsonObject &params, std::vector<QByteArray> &out)
{
    const LspDocument &doc = document(params);
    const qsizetype cursor = doc.offsetOf(positionParam(params, "position"), m_encoding);
    qsizetype start = cursor;
    // With "x = msg_b" and the cursor at its end, offset 9, the walk stops at 4 and the word is
    // "msg_b". After a space the word is empty and the range has no length.
    while (start > 0 && isWordCharacter(doc.text()[start - 1]))
        --start;
    const QString word = doc.text().mid(start, cursor - start);

    // Must run before readRows(): it opens the library if need be and drops rows that are out of
    // date.
    const BlockIndex::Ranking ranking = index().rank(word, kMostItems);
    std::vector<std::int32_t> shown;
    for (const RankedBlock &rank : ranking.best)
        shown.push_back(rank.id);
    readRows(shown);

    const QJsonObject range{{QStringLiteral("start"), positionJson(doc.positionOf(start, m_encoding))},
                            {QStringLiteral("end"), positionJson(doc.positionOf(cursor, m_encoding))}};
    // Inserted lines end as the document's own do, and tab stops are written only for a client
    // that takes snippets.
    const InsertionStyle style{m_snippets, doc.lineEnd()};
    const QString moduleName = doc.moduleName();
    QJsonArray items;
    for (const RankedBlock &rank : ranking.best) {
        const auto found = m_rows.find(rank.id);
        if (found == m_rows.end())
            continue; // deleted since the index was read: gone at the next change
        const CodeBlock &block = found->second;
        QString text;
        try {
            text = insertionText(BlockFilling::templateOf(block), valuesFor(block, moduleName), style);
        } catch (...) {
            // A block that can't be filled is reported once while the server runs; otherwise each
            // typed letter would repeat the message.
            if (m_toldUnfillable.insert(block.id).second) {
                out.push_back(logMessage(2, QStringLiteral("Block %1 is not offered: %2")
                                                .arg(blockLabel(block), caughtError().description())));
            }
            continue;
        }
        const QString description = block.description.value_or(QString());
        // sortText keeps the ranking, as clients sort by text: padded, "0002" comes before "0010".
        // filterText begins with the typed word, so the client's own filter keeps a block that
        // only the ranking here matched. The command's position is the start of the edit, which
        // the insertion itself doesn't move.
        items.append(QJsonObject{
            {QStringLiteral("label"), description},
            {QStringLiteral("kind"), 15},
            {QStringLiteral("detail"), parameterNames(block)},
            {QStringLiteral("sortText"), QStringLiteral("%1").arg(items.size(), 4, 10, QLatin1Char('0'))},
            {QStringLiteral("filterText"), word + u' ' + description},
            {QStringLiteral("insertTextFormat"), m_snippets ? 2 : 1},
            {QStringLiteral("insertTextMode"), 1},
            {QStringLiteral("textEdit"),
             QJsonObject{{QStringLiteral("range"), range}, {QStringLiteral("newText"), text}}},
            {QStringLiteral("data"),
             QJsonObject{{QStringLiteral("uri"), doc.uri()}, {QStringLiteral("id"), block.id}}},
            {QStringLiteral("command"),
             QJsonObject{{QStringLiteral("title"), QStringLiteral("Remember the values")},
                         {QStringLiteral("command"), kRememberCommand},
                         {QStringLiteral("arguments"),
                          QJsonArray{doc.uri(), block.id, positionJson(doc.positionOf(start, m_encoding))}}}},
        });
    }
    // True when 250 blocks matched and 100 are listed, and also when a block was skipped. The
    // client then asks again as the user types, instead of filtering the partial list.
    return {{QStringLiteral("isIncomplete"), ranking.matched > std::size_t(items.size())},
            {QStringLiteral("items"), items}};
}

// Adds the preview for the one item the user looks at. `data` comes back as completion() wrote it
// and names the block and the document.
QJsonObject LanguageServer::resolve(QJsonObject item)
{
    const QJsonObject data = item.value(QStringLiteral("data")).toObject();
    const CodeBlock *block = row(std::int32_t(data.value(QStringLiteral("id")).toInt()));
    const auto doc = m_documents.find(data.value(QStringLiteral("uri")).toString());
    if (!block || doc == m_documents.end())
        return item; // nothing to add to an item of another time
    // The preview is plain text without tab stops, and its line ends are those of Markdown rather
    // than the document's.
    const QString text = insertionText(BlockFilling::templateOf(*block),
                                       valuesFor(*block, doc->second.moduleName()),
                                       InsertionStyle{false, QStringLiteral("\n")});
    item.insert(QStringLiteral("documentation"),
                QJsonObject{{QStringLiteral("kind"), QStringLiteral("markdown")},
                            {QStringLiteral("value"), fenced(text)}});
    return item;
}

// Runs on the client's word that an item was accepted, and only notes block and place. The values
// are read at save, when the user has typed them.
QJsonValue LanguageServer::executeCommand(const QJsonObject &params)
{
    if (stringParam(params, "command") != kRememberCommand)
        throw RequestError{InvalidParams,
                           QStringLiteral("Unknown command %1").arg(params.value(QStringLiteral("command")).toString())};
    // The client sends back the three arguments that completion() attached: uri, block id and
    // start position. Their types are checked because they come from outside.
    const QJsonArray arguments = params.value(QStringLiteral("arguments")).toArray();
    if (arguments.size() != 3 || !arguments[0].isString() || !arguments[1].isDouble() ||
        !arguments[2].isObject())
        throw RequestError{InvalidParams,
                           QStringLiteral("%1 takes a document, a block id and a position").arg(kRememberCommand)};
    const QString uri = arguments[0].toString();
    const auto doc = m_documents.find(uri);
    if (doc == m_documents.end())
        throw RequestError{InvalidParams, QStringLiteral("The document %1 is not open").arg(uri)};
    const QJsonObject at = arguments[2].toObject();
    const Position position{numberParam(at, "line"), numberParam(at, "character")};
    // Kept as a place of the document, not as a position, so that edits made before the save move
    // it along with the text.
    const std::size_t place = doc->second.addPlace(doc->second.offsetOf(position, m_encoding));
    m_pending[uri].push_back({std::int32_t(arguments[1].toInt()), place});
    return QJsonValue::Null;
}

// The document's text comes from the client, not from disk, since the editor may hold unsaved
// changes.
void LanguageServer::didOpen(const QJsonObject &params)
{
    const QJsonObject item = objectParam(params, "textDocument");
    const QString uri = stringParam(item, "uri");
    m_documents.insert_or_assign(uri, LspDocument(uri, stringParam(item, "text")));
    // Pending insertions hold indexes into the places of the replaced LspDocument, which the new
    // one doesn't have.
    m_pending.erase(uri);
}

void LanguageServer::didChange(const QJsonObject &params)
{
    LspDocument &doc = document(params);
    const QJsonValue changes = params.value(QStringLiteral("contentChanges"));
    if (!changes.isArray())
        throw RequestError{InvalidParams, QStringLiteral("\"contentChanges\" is not an array")};
    // The order matters: each range refers to the text as the changes before it left it.
    for (const QJsonValue &value : changes.toArray()) {
        const QJsonObject change = value.toObject();
        const QString text = stringParam(change, "text");
        // A change without a range carries the whole new text.
        if (!change.contains(QStringLiteral("range"))) {
            doc.replaceAll(text);
            continue;
        }
        const QJsonObject range = objectParam(change, "range");
        const qsizetype from = doc.offsetOf(positionParam(range, "start"), m_encoding);
        const qsizetype to = doc.offsetOf(positionParam(range, "end"), m_encoding);
        // A range whose end lies before its start becomes an insertion at the start.
        doc.replace(from, std::max(from, to), text);
    }
}

// Reads each pending insertion's values out of the document and stores them in its block. A block
// that fails is reported, and the others still go on.
void LanguageServer::didSave(const QJsonObject &params, std::vector<QByteArray> &out)
{
    LspDocument &doc = document(params);
    const auto pending = m_pending.find(doc.uri());
    if (pending == m_pending.end())
        return;
    // Taken out of the map before the work, so each insertion is tried at one save only, whether
    // or not its text still matches.
    const std::vector<Pending> insertions = std::move(pending->second);
    m_pending.erase(pending);
    for (const Pending &insertion : insertions) {
        const CodeBlock *block = row(insertion.blockId);
        if (!block)
            continue;
        // Matching begins at the tracked start of the insertion and is given all the text from
        // there on.
        const std::optional<MatchedValues> matched =
            matchTemplate(BlockFilling::templateOf(*block),
                          QStringView(doc.text()).sliced(doc.place(insertion.place)));
        if (!matched)
            continue; // the text is no longer the block's: nothing to remember
        FillValues values;
        // Parameters are numbered from 1 but stored from 0: the value at index 0 is passed under
        // the name "1". One without a match or without a name is left out.
        for (int n = 1; n <= CodeBlock::ParameterCount; ++n) {
            const auto &name = block->parNames[std::size_t(n - 1)];
            if (matched->at(std::size_t(n - 1)) && name)
                values.parameters.emplace_back(QString::number(n), *matched->at(std::size_t(n - 1)));
        }
        // When the match yields no module name, the document's own is used.
        values.moduleName = matched->at(CodeBlock::ParameterCount).value_or(doc.moduleName());
        try {
            // Copied because the erase below destroys the row that `block` points to. If
            // fillBlock() throws, the row is still there for the message.
            const std::int32_t id = block->id;
            fillBlock(m_library->database(), *block, values, true);
            m_rows.erase(id); // the next completion offers the values just remembered
        } catch (...) {
            out.push_back(logMessage(1, QStringLiteral("The values of block %1 were not remembered: %2")
                                            .arg(blockLabel(*block), caughtError().description())));
        }
    }
    // Only now, as the loop looks places up by index. No pending insertion of this document is
    // left that could refer to them.
    doc.clearPlaces();
}

// Values typed since the last save are forgotten with the document.
void LanguageServer::didClose(const QJsonObject &params)
{
    const QString uri = stringParam(objectParam(params, "textDocument"), "uri");
    m_documents.erase(uri);
    m_pending.erase(uri);
}

} // namespace tw::snip::lsp
