// twsnip lsp as an editor runs it: the program on its standard input and output, through the
// protocol's own framing.
#include "tools/twsnip/lsp/LspFraming.h"

#include "data/BlockFilling.h"
#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "platform/database/Recordset.h"
#include "data/StarterBlocks.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Workspace.h"
#include "data/CodeBlocksTable.h"
#include "support/BackendLibrary.h"
#include "support/BlockLibrary.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace tw::snip::lsp {

namespace {

using test::TestEnvironment;

// The longest any single wait on the server may take. It is a limit and not a delay: a wait
// returns as soon as its event comes, and the limit starts afresh at each wait, so one request may
// take longer in all.
constexpr int kWaitMs = 20000;

// The client's side of one server process.
class LspClient
{
public:
    // Starts the server at once, so the library has to exist before a client is made. The check is
    // an EXPECT because gtest's fatal assertions cannot stand in a constructor; a server that
    // fails to start shows again as failures in the calls that follow.
    explicit LspClient(const QString &folder)
    {
        // TW_SNIP_EXE comes from the build and has to be a string literal, as QStringLiteral makes
        // its string at compile time.
        m_server.setProgram(QStringLiteral(TW_SNIP_EXE));
        m_server.setArguments({QStringLiteral("--library"), folder, QStringLiteral("lsp")});
        m_server.start();
        EXPECT_TRUE(m_server.waitForStarted(kWaitMs));
    }
    // A test that leaves early through an ASSERT does not reach close(), so the server may still
    // be running here. Clients are declared after the environment that holds the library, so the
    // process is gone before that environment is torn down.
    ~LspClient()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(kWaitMs);
        }
    }

    // Writes the bytes as they are, without adding a header, so a test can send a broken frame or
    // several frames in one write. No event loop runs in these tests, and QProcess only buffers
    // what it is given, so the wait is what pushes the bytes out.
    void sendRaw(const QByteArray &bytes)
    {
        m_server.write(bytes);
        m_server.waitForBytesWritten(kWaitMs);
    }
    // Adds the protocol version to a copy of the message, then the frame around its compact JSON.
    // Messages built by hand for sendRaw() have to carry both themselves.
    void send(const QJsonObject &message)
    {
        QJsonObject withVersion = message;
        withVersion.insert(QStringLiteral("jsonrpc"), QStringLiteral("2.0"));
        sendRaw(framed(QJsonDocument(withVersion).toJson(QJsonDocument::Compact)));
    }
    // A notification has no id and gets no response, so the server may not have handled it yet
    // when this returns. A test that needs its effect sends a request afterwards and waits for
    // that response.
    void notify(const QString &method, const QJsonObject &params = {})
    {
        send({{QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
    }
    // Sends a request and gives its response; notifications meanwhile are kept.
    QJsonObject request(const QString &method, const QJsonValue &params = QJsonObject{})
    {
        // Ids count up from 1 within one client, so a test that picks an id of its own must stay
        // clear of the low numbers.
        const int id = ++m_lastId;
        send({{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
        return responseTo(id);
    }
    // Reads until the message with this id comes. Whatever arrives before it is put into
    // m_notifications, including a response to another id. An empty message from next() ends the
    // loop; the caller then gets an empty object, whose lookups give defaults, and the failure is
    // already recorded.
    QJsonObject responseTo(const QJsonValue &id)
    {
        for (;;) {
            const QJsonObject message = next();
            if (message.isEmpty())
                return {};
            if (message.contains(QStringLiteral("id")) && message.value(QStringLiteral("id")) == id)
                return message;
            m_notifications.push_back(message);
        }
    }
    // The next message the server sends; an empty one when none comes.
    QJsonObject next()
    {
        // Frames already buffered are taken before any wait. One read may bring several frames,
        // and waiting while a whole one lies in m_reader could block for the full limit although
        // the answer is there. A read may also end inside a frame; the loop then goes round and
        // appends more.
        for (;;) {
            if (std::optional<Frame> frame = m_reader.next()) {
                // The framing of the server's own output is checked on each message, whatever the
                // test is about.
                EXPECT_TRUE(frame->error.isEmpty()) << frame->error.toStdString();
                return QJsonDocument::fromJson(frame->content).object();
            }
            // False means the time ran out or the process ended. The server's error output goes
            // into the failure, since it is often the only hint of why.
            if (!m_server.waitForReadyRead(kWaitMs)) {
                ADD_FAILURE() << "the server sent nothing more; stderr: "
                              << m_server.readAllStandardError().toStdString();
                return {};
            }
            m_reader.append(m_server.readAllStandardOutput());
        }
    }
    // The opening handshake: the request, its response, and only then the "initialized"
    // notification. The flag tells the server whether the client understands snippets, which
    // decides between marked stops and plain filled text in completions. No position encodings are
    // offered, so positions count UTF-16 units.
    QJsonObject initialize(bool snippets)
    {
        const QJsonObject response = request(
            QStringLiteral("initialize"),
            QJsonObject{{QStringLiteral("processId"), QJsonValue::Null},
                        {QStringLiteral("capabilities"),
                         QJsonObject{{QStringLiteral("textDocument"),
                                      QJsonObject{{QStringLiteral("completion"),
                                                   QJsonObject{{QStringLiteral("completionItem"),
                                                                QJsonObject{{QStringLiteral("snippetSupport"), snippets}}}}}}}}}});
        notify(QStringLiteral("initialized"));
        return response;
    }
    // Ends the session as a client does; gives the exit status.
    int close(bool shutdown = true)
    {
        if (shutdown) {
            // Only the presence of "result" is checked, because the protocol answers a shutdown
            // with a null result; an error response would have no such key.
            EXPECT_TRUE(request(QStringLiteral("shutdown"), QJsonValue::Null).contains(QStringLiteral("result")));
        }
        notify(QStringLiteral("exit"));
        // Closing the channel gives the server the end of its input after the exit message, so it
        // has nothing more to wait for.
        m_server.closeWriteChannel();
        // Writing the last message may already have seen the server end.
        EXPECT_TRUE(m_server.state() == QProcess::NotRunning || m_server.waitForFinished(kWaitMs));
        return m_server.exitCode();
    }
    const std::vector<QJsonObject> &notifications() const { return m_notifications; }

private:
    QProcess m_server;
    // Keeps the bytes of an unfinished frame from one read to the next, so it has to live as long
    // as the process.
    FrameReader m_reader;
    int m_lastId = 0;
    // Filled by responseTo() alone; a message taken directly with next() does not appear here.
    std::vector<QJsonObject> m_notifications;
};

// Gives 0 when the response has no error, which is also what an empty response gives. Comparing
// with one of the protocol's negative codes therefore fails in both cases.
int errorCode(const QJsonObject &response)
{
    return response.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt();
}

// Both numbers count from zero, and the character counts units of the encoding agreed on at
// initialize: bytes for UTF-8, 16-bit units for UTF-16.
QJsonObject position(int line, int character)
{
    return {{QStringLiteral("line"), line}, {QStringLiteral("character"), character}};
}

// Sends the whole text as version 1. A test may call it again for the same uri to go on with
// another text.
void openDocument(LspClient &client, const QString &uri, const QString &text)
{
    client.notify(QStringLiteral("textDocument/didOpen"),
                  {{QStringLiteral("textDocument"),
                    QJsonObject{{QStringLiteral("uri"), uri},
                                {QStringLiteral("languageId"), QStringLiteral("vb")},
                                {QStringLiteral("version"), 1},
                                {QStringLiteral("text"), text}}}});
}

// What a client does when the user accepts `item`: runs the item's command (the edit is the
// caller's); gives the response.
QJsonObject runCommandOf(LspClient &client, const QJsonObject &item)
{
    // The command object comes from the server inside the completion item. Its name and arguments
    // go back unchanged, so the tests do not depend on what they hold.
    const QJsonObject command = item.value(QStringLiteral("command")).toObject();
    return client.request(QStringLiteral("workspace/executeCommand"),
                          QJsonObject{{QStringLiteral("command"), command.value(QStringLiteral("command"))},
                                      {QStringLiteral("arguments"), command.value(QStringLiteral("arguments"))}});
}

// The response to a completion request at the place given.
QJsonObject completeAt(LspClient &client, const QString &uri, int line, int character)
{
    return client.request(QStringLiteral("textDocument/completion"),
                          QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri}}},
                                      {QStringLiteral("position"), position(line, character)}});
}

// Builds a block in memory. Both lists fill their arrays from slot 0, so the first name and the
// first remembered value belong to <#1#>. Neither list may be longer than the array it fills.
// hasParams follows the names alone: a block whose only placeholder is <#9#> is given no names and
// counts as having no parameters.
CodeBlock block(const QString &description, const QString &code, std::initializer_list<const char *> names,
                std::initializer_list<const char *> remembered = {})
{
    CodeBlock b;
    b.description = description;
    b.code = code;
    b.env = 1;
    b.hasParams = names.size() > 0;
    std::size_t i = 0;
    for (const char *name : names)
        b.parNames[i++] = QString::fromUtf8(name);
    // The values start again at the first slot, beside the names they belong to.
    i = 0;
    for (const char *value : remembered)
        b.lastValues[i++] = QString::fromUtf8(value);
    return b;
}

// Gives each test a fresh library file with three blocks. The tests start the client themselves,
// after SetUp has written the file, so that each can choose the capabilities it announces.
class LspServer : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = m_env.root() + QStringLiteral("/lib/");
        // The order matters: stored(2) is used to read "Declare a variable", the second block
        // here, so a new block belongs at the end.
        const CodeBlock blocks[] = {
            block(QStringLiteral("Error handler"),
                  QStringLiteral("On Error GoTo <#1#>_Err\r\n<#1#>_Err:\r\n@Resume Next\r\n"),
                  {"Label"}, {"Save"}),
            block(QStringLiteral("Declare a variable"), QStringLiteral("Dim <#1#> As <#2#>\r\n"),
                  {"Name", "Type"}, {"count", "Long"}),
            block(QStringLiteral("Module constant"),
                  QStringLiteral("Private Const MODULE = \"<#9#>\"\r\n"), {}),
        };
        test::createBlockLibrary(m_folder + QStringLiteral("twsnip32.mdb"), blocks);
    }
    // Reads the block over a connection of its own, so a test sees what has reached the library
    // file and not what the server holds in memory. The database is closed again before the result
    // is checked.
    std::optional<CodeBlock> stored(std::int32_t id)
    {
        const auto db = dao::DBEngine().Workspaces(0).OpenDatabase(m_folder + QStringLiteral("twsnip32.mdb"));
        std::optional<CodeBlock> result = CodeBlockRows::readBlock(*db, id);
        db->Close();
        return result;
    }
    void open(LspClient &client, const QString &text) { openDocument(client, m_uri, text); }
    QJsonObject complete(LspClient &client, int line, int character)
    {
        return completeAt(client, m_uri, line, character);
    }
    // Sends one edit of a range. The range refers to the text as the changes before it left it, so
    // a test with several edits has to count its positions step by step. The version is 2 each
    // time; the tests do not rely on it rising.
    void change(LspClient &client, const QJsonObject &range, const QString &text)
    {
        client.notify(QStringLiteral("textDocument/didChange"),
                      {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), m_uri}, {QStringLiteral("version"), 2}}},
                       {QStringLiteral("contentChanges"),
                        QJsonArray{QJsonObject{{QStringLiteral("range"), range}, {QStringLiteral("text"), text}}}}});
    }

    TestEnvironment m_env;
    QString m_folder;
    // The file's base name matters: tests expect the module name Tools even for texts that have no
    // Attribute VB_Name line.
    const QString m_uri = QStringLiteral("file:///work/project/Tools.bas");
};

TEST_F(LspServer, LivesAndEndsAsTheProtocolSays)
{
    LspClient client(m_folder);
    // Before initialize a request is refused; unknown methods, bad JSON and bad frames are
    // answered with the protocol's errors and the server goes on.
    EXPECT_EQ(errorCode(client.request(QStringLiteral("textDocument/completion"))), -32002);
    const QJsonObject init = client.initialize(true);
    const QJsonObject capabilities = init.value(QStringLiteral("result")).toObject().value(QStringLiteral("capabilities")).toObject();
    EXPECT_EQ(capabilities.value(QStringLiteral("positionEncoding")), QStringLiteral("utf-16"));
    EXPECT_TRUE(capabilities.value(QStringLiteral("completionProvider")).toObject().value(QStringLiteral("resolveProvider")).toBool());
    // A second initialize is an invalid request, and a method the server does not know is reported
    // as not found. Both are ordinary responses with the request's id.
    EXPECT_EQ(errorCode(client.request(QStringLiteral("initialize"))), -32600);
    EXPECT_EQ(errorCode(client.request(QStringLiteral("workspace/symbol"))), -32601);
    // The JSON breaks off before the id's value, so the answer cannot carry that id. The test
    // therefore takes the next message with next(); responseTo() would wait for an id that does
    // not come.
    client.sendRaw(framed("{\"jsonrpc\":\"2.0\",\"id\":"));
    EXPECT_EQ(errorCode(client.next()), -32700);
    // A complete header block without a Content-Length: the frame itself is wrong, not its
    // content. The requests after it show that the reader finds its place again.
    client.sendRaw("Content-Type: text/plain\r\n\r\n");
    EXPECT_EQ(errorCode(client.next()), -32700);
    // The JSON is valid here but textDocument is a number instead of an object, which is an error
    // of the parameters.
    EXPECT_EQ(errorCode(client.request(QStringLiteral("textDocument/completion"),
                                       QJsonObject{{QStringLiteral("textDocument"), 3}})),
              -32602);
    EXPECT_EQ(client.close(), 0);
}

TEST_F(LspServer, AnExitWithoutShutdownEndsWithStatusOne)
{
    LspClient client(m_folder);
    client.initialize(false);
    // The protocol asks for status 0 only when a shutdown came before the exit.
    EXPECT_EQ(client.close(false), 1);
}

TEST_F(LspServer, OffersTheRankedBlocksAsSnippetsThatReplaceTheWord)
{
    LspClient client(m_folder);
    client.initialize(true);
    open(client, QStringLiteral("Attribute VB_Name = \"Tools\"\r\nSub Main()\r\n    errh\r\nEnd Sub\r\n"));
    const QJsonObject result = complete(client, 2, 8).value(QStringLiteral("result")).toObject();
    EXPECT_FALSE(result.value(QStringLiteral("isIncomplete")).toBool());
    const QJsonArray items = result.value(QStringLiteral("items")).toArray();
    ASSERT_FALSE(items.isEmpty());
    const QJsonObject first = items[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("label")), QStringLiteral("Error handler"));
    // In the protocol, kind 15 is a snippet, and insertTextFormat 2 below says that the text has
    // stops to be read as such.
    EXPECT_EQ(first.value(QStringLiteral("kind")), 15);
    EXPECT_EQ(first.value(QStringLiteral("detail")), QStringLiteral("Label"));
    EXPECT_EQ(first.value(QStringLiteral("insertTextFormat")), 2);
    const QJsonObject edit = first.value(QStringLiteral("textEdit")).toObject();
    EXPECT_EQ(edit.value(QStringLiteral("range")).toObject(),
              (QJsonObject{{QStringLiteral("start"), position(2, 4)}, {QStringLiteral("end"), position(2, 8)}}));
    // The remembered value Save fills the first stop, and the second <#1#> is a bare mirror that
    // follows what the user types. The @ at the start of the last line becomes four spaces, and
    // the line ends are the document's CR LF.
    EXPECT_EQ(edit.value(QStringLiteral("newText")),
              QStringLiteral("On Error GoTo ${1:Save}_Err\r\n${1}_Err:\r\n    Resume Next\r\n"));

    // The module name is the document's own; resolve adds the filled text.
    open(client, QStringLiteral("Sub Main()\nmodcon\nEnd Sub\n"));
    // "modcon" finds "Module constant" by the beginnings of its words. This text ends its lines
    // with LF, so the block's CR LF is expected as LF too.
    const QJsonArray named = complete(client, 1, 6).value(QStringLiteral("result")).toObject().value(QStringLiteral("items")).toArray();
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(named[0].toObject().value(QStringLiteral("textEdit")).toObject().value(QStringLiteral("newText")),
              QStringLiteral("Private Const MODULE = \"Tools\"\n"));
    // The item is one from the first completion, sent back after the document was opened anew. Its
    // documentation has no stops: both places of <#1#> read Save. The empty line before the
    // closing fence comes from the line end that closes the block itself.
    const QJsonObject resolved = client.request(QStringLiteral("completionItem/resolve"), items[0].toObject())
                                     .value(QStringLiteral("result")).toObject();
    EXPECT_EQ(resolved.value(QStringLiteral("documentation")).toObject().value(QStringLiteral("value")),
              QStringLiteral("```vb\nOn Error GoTo Save_Err\nSave_Err:\n    Resume Next\n\n```"));
    EXPECT_EQ(client.close(), 0);
}

TEST_F(LspServer, WithoutSnippetsTheTextIsTheBlockFilledIn)
{
    LspClient client(m_folder);
    client.initialize(false);
    open(client, QStringLiteral("dim\r\n"));
    const QJsonArray items = complete(client, 0, 3).value(QStringLiteral("result")).toObject().value(QStringLiteral("items")).toArray();
    ASSERT_FALSE(items.isEmpty());
    // Format 1 is plain text: without snippet support a client would show the stop marks
    // literally, so the remembered values stand in the text directly.
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("insertTextFormat")), 1);
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("textEdit")).toObject().value(QStringLiteral("newText")),
              QStringLiteral("Dim count As Long\r\n"));
    EXPECT_EQ(client.close(), 0);
}

TEST_F(LspServer, ASaveRemembersTheValuesTypedIntoAnAcceptedBlock)
{
    LspClient client(m_folder);
    client.initialize(true);
    open(client, QStringLiteral("' head\r\n  dim\r\n' tail\r\n"));
    // Two spaces and "dim" put the cursor at character 5, so the edit replaces characters 2 to 5.
    const QJsonObject item = complete(client, 1, 5).value(QStringLiteral("result")).toObject()
                                 .value(QStringLiteral("items")).toArray()[0].toObject();
    ASSERT_EQ(item.value(QStringLiteral("label")), QStringLiteral("Declare a variable"));
    // The client applies the edit (the snippet's stops with their values), runs the command,
    // then the user types other values and a line above, and saves.
    change(client, item.value(QStringLiteral("textEdit")).toObject().value(QStringLiteral("range")).toObject(),
           QStringLiteral("Dim count As Long\r\n"));
    EXPECT_TRUE(runCommandOf(client, item).contains(QStringLiteral("result")));
    // The line now reads "  Dim count As Long": count takes characters 6 to 11, and Long 15 to 19.
    // The new name total is as long as count, so the second edit can still use 15 to 19.
    change(client, QJsonObject{{QStringLiteral("start"), position(1, 6)}, {QStringLiteral("end"), position(1, 11)}},
           QStringLiteral("total"));
    change(client, QJsonObject{{QStringLiteral("start"), position(1, 15)}, {QStringLiteral("end"), position(1, 19)}},
           QStringLiteral("Currency"));
    change(client, QJsonObject{{QStringLiteral("start"), position(0, 0)}, {QStringLiteral("end"), position(0, 0)}},
           QStringLiteral("Option Explicit\r\n"));
    client.notify(QStringLiteral("textDocument/didSave"),
                  {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), m_uri}}}});
    // The next request is answered after the save was handled.
    complete(client, 0, 0);
    // Block 2 is "Declare a variable"; its slots 0 and 1 belong to <#1#> and <#2#>.
    const std::optional<CodeBlock> block = stored(2);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->lastValues[0], QStringLiteral("total"));
    EXPECT_EQ(block->lastValues[1], QStringLiteral("Currency"));
    EXPECT_EQ(block->moduleName, QStringLiteral("Tools"));
    EXPECT_EQ(client.close(), 0);
}

TEST_F(LspServer, ASaveOfTextThatNoLongerReadsAsTheBlockRemembersNothing)
{
    LspClient client(m_folder);
    client.initialize(false);
    open(client, QStringLiteral("dim\r\n"));
    const QJsonObject item = complete(client, 0, 3).value(QStringLiteral("result")).toObject()
                                 .value(QStringLiteral("items")).toArray()[0].toObject();
    // "ReDim x(3)" cannot be read as "Dim <#1#> As <#2#>", so the save has no values to take from
    // it and the old ones must stay.
    change(client, item.value(QStringLiteral("textEdit")).toObject().value(QStringLiteral("range")).toObject(),
           QStringLiteral("ReDim x(3)\r\n"));
    runCommandOf(client, item);
    client.notify(QStringLiteral("textDocument/didSave"),
                  {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), m_uri}}}});
    // Requests are answered after the save, so this one has to come before the library is read.
    // Waiting for its response also collects any message the server sent earlier, which gives the
    // next check its meaning.
    complete(client, 0, 0);
    EXPECT_TRUE(client.notifications().empty());
    const std::optional<CodeBlock> block = stored(2);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->lastValues[0], QStringLiteral("count"));
    EXPECT_EQ(client.close(), 0);
}


TEST_F(LspServer, CountsCharactersAsTheClientPrefersAndAnswersACancelledRequestAsCancelled)
{
    LspClient client(m_folder);
    // Sent by hand because initialize() offers no encodings. UTF-8 stands first in the list, so
    // the server is expected to take it rather than UTF-16.
    const QJsonObject init = client.request(
        QStringLiteral("initialize"),
        QJsonObject{{QStringLiteral("capabilities"),
                     QJsonObject{{QStringLiteral("general"),
                                  QJsonObject{{QStringLiteral("positionEncodings"),
                                               QJsonArray{QStringLiteral("utf-8"), QStringLiteral("utf-16")}}}}}}});
    EXPECT_EQ(init.value(QStringLiteral("result")).toObject().value(QStringLiteral("capabilities")).toObject()
                  .value(QStringLiteral("positionEncoding")),
              QStringLiteral("utf-8"));
    client.notify(QStringLiteral("initialized"));
    // "' é " is 5 bytes and 4 UTF-16 units: the word "dim" ends at byte 8.
    open(client, QStringLiteral("' \u00e9 dim\r\n"));
    const QJsonArray items = complete(client, 0, 8).value(QStringLiteral("result")).toObject()
                                 .value(QStringLiteral("items")).toArray();
    ASSERT_FALSE(items.isEmpty());
    // The start at 5 proves that bytes are counted: in UTF-16 units the word would begin at 4.
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("textEdit")).toObject().value(QStringLiteral("range")).toObject(),
              (QJsonObject{{QStringLiteral("start"), position(0, 5)}, {QStringLiteral("end"), position(0, 8)}}));

    // A request and its cancellation that arrive together: the request is not handled.
    const QJsonObject completion{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), 77},
        {QStringLiteral("method"), QStringLiteral("textDocument/completion")},
        {QStringLiteral("params"), QJsonObject{{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), m_uri}}},
                                               {QStringLiteral("position"), position(0, 8)}}}};
    const QJsonObject cancel{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                             {QStringLiteral("method"), QStringLiteral("$/cancelRequest")},
                             {QStringLiteral("params"), QJsonObject{{QStringLiteral("id"), 77}}}};
    // Both frames go out in a single write, so the cancellation can be there before the server
    // begins on the request. Sent one after the other, the completion might be answered first. Id
    // 77 is far from the ids that request() has given out by now.
    client.sendRaw(framed(QJsonDocument(completion).toJson()) + framed(QJsonDocument(cancel).toJson()));
    EXPECT_EQ(errorCode(client.responseTo(77)), -32800);
    EXPECT_EQ(client.close(), 0);
}

TEST_F(LspServer, OffersABlockAddedMeanwhileAtTheNextCompletion)
{
    LspClient client(m_folder);
    client.initialize(false);
    open(client, QStringLiteral("beep\r\n"));
    // This completion comes before the block is added, so the server has already looked through
    // the library without it. Finding the block later shows that it looked again.
    EXPECT_TRUE(complete(client, 0, 4).value(QStringLiteral("result")).toObject()
                    .value(QStringLiteral("items")).toArray().isEmpty());
    // Another program adds a block.
    const auto db = dao::DBEngine().Workspaces(0).OpenDatabase(m_folder + QStringLiteral("twsnip32.mdb"));
    const auto rows = db->OpenRecordset(CodeBlockSources::editor());
    CodeBlockRows::appendBlock(*rows, block(QStringLiteral("Beep twice"), QStringLiteral("Beep: Beep\r\n"), {}));
    rows->Close();
    db->Close();
    // Neither the document nor the cursor has changed since the first completion, so the new item
    // can only come from the library.
    const QJsonArray items = complete(client, 0, 4).value(QStringLiteral("result")).toObject()
                                 .value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject().value(QStringLiteral("label")), QStringLiteral("Beep twice"));
    EXPECT_EQ(client.close(), 0);
}

TEST(LspServerList, GivesAtMostAHundredItemsAndSaysWhenThereAreMore)
{
    TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/many/");
    test::createBlockLibrary(folder + QStringLiteral("twsnip32.mdb"), test::numberedBlocks(1, 150));
    LspClient client(folder);
    client.initialize(false);
    const QString uri = QStringLiteral("file:///p/M.bas");
    openDocument(client, uri, QStringLiteral("block 14"));
    // Asks in the same document at different characters: behind "block" at 5 and behind "14" at 8.
    // The cursor alone decides which word is looked up.
    const auto complete = [&](int character) {
        return completeAt(client, uri, 0, character).value(QStringLiteral("result")).toObject();
    };
    const QJsonObject many = complete(5);
    // The word "block" fits the 150 blocks, so the list is cut at 100. isIncomplete then tells the
    // client to ask again as the user types on, instead of filtering a list that lacks a third of
    // the matches.
    EXPECT_EQ(many.value(QStringLiteral("items")).toArray().size(), 100);
    EXPECT_TRUE(many.value(QStringLiteral("isIncomplete")).toBool());
    // "14" matches "Block 14" and "Block 140" ... "Block 149" and the codes that hold 14.
    const QJsonObject few = complete(8);
    EXPECT_LT(few.value(QStringLiteral("items")).toArray().size(), 100);
    EXPECT_FALSE(few.value(QStringLiteral("isIncomplete")).toBool());
    EXPECT_EQ(client.close(), 0);
}

// A team library: the list read on two connections at once, and a save that remembers the
// values typed into a block as the user's own.
TEST(LspServerTeam, OffersATeamLibrarysBlocksAndRemembersTheValues)
{
    TestEnvironment env;
    test::BackendLibrary library(test::Backend::Postgres, env);
    ASSERT_TRUE(library.isReady());
    std::vector<CodeBlock> blocks = test::numberedBlocks(1, 300);
    blocks.push_back(block(QStringLiteral("Declare a variable"), QStringLiteral("Dim <#1#> As <#2#>\r\n"),
                           {"Name", "Type"}, {"count", "Long"}));
    library.createBlocks(blocks);
    // Ids are taken to count from 1 in the order of creation, so the block pushed last, after 300
    // numbered ones, has the id 301.
    const auto declared = std::int32_t(blocks.size());

    LspClient client(library.setting());
    client.initialize(true);
    const QString uri = QStringLiteral("file:///p/Team.bas");
    openDocument(client, uri, QStringLiteral("declare\r\n"));
    const QJsonObject item = completeAt(client, uri, 0, 7)
                                 .value(QStringLiteral("result")).toObject()
                                 .value(QStringLiteral("items")).toArray()[0].toObject();
    ASSERT_EQ(item.value(QStringLiteral("label")), QStringLiteral("Declare a variable"));
    EXPECT_EQ(item.value(QStringLiteral("textEdit")).toObject().value(QStringLiteral("newText")),
              QStringLiteral("Dim ${1:count} As ${2:Long}\r\n"));

    // A change without a range replaces the whole text. This is the document after the block was
    // accepted and its values typed over: one line end is the block's own and the other stood
    // behind "declare".
    client.notify(QStringLiteral("textDocument/didChange"),
                  {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri}, {QStringLiteral("version"), 2}}},
                   {QStringLiteral("contentChanges"),
                    QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("Dim total As Currency\r\n\r\n")}}}}});
    runCommandOf(client, item);
    client.notify(QStringLiteral("textDocument/didSave"),
                  {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), uri}}}});
    client.request(QStringLiteral("shutdown"), QJsonValue::Null); // answered after the save
    // lastParVal() counts from 1, like the placeholders, while the lastValues array of a CodeBlock
    // counts from 0.
    EXPECT_EQ(library.field(declared, CodeBlocksTable::lastParVal(1)).toText(), QStringLiteral("total"));
    EXPECT_EQ(library.field(declared, CodeBlocksTable::lastParVal(2)).toText(), QStringLiteral("Currency"));
    // The shutdown has been sent above, so it is left out here; the status is still 0 because the
    // server did receive one.
    EXPECT_EQ(client.close(false), 0);
}

// A block another user adds to a team library is offered as soon as the server tells of it, not
// when a reading grows old.
TEST(LspServerTeam, OffersABlockAnotherUserAddedAsSoonAsTheServerTellsOfIt)
{
    TestEnvironment env;
    test::BackendLibrary library(test::Backend::Postgres, env);
    ASSERT_TRUE(library.isReady());
    library.createBlocks(test::numberedBlocks(1, 20));
    LspClient client(library.setting());
    client.initialize(false);
    const QString uri = QStringLiteral("file:///p/Team.bas");
    openDocument(client, uri, QStringLiteral("beep"));
    // Makes a new completion request at each call and looks for the label anywhere in the list,
    // since other blocks may be offered beside it.
    const auto offered = [&] {
        const QJsonArray items = completeAt(client, uri, 0, 4).value(QStringLiteral("result")).toObject()
                                     .value(QStringLiteral("items")).toArray();
        return std::any_of(items.begin(), items.end(), [](const QJsonValue &item) {
            return item.toObject().value(QStringLiteral("label")) == QStringLiteral("Beep twice");
        });
    };
    // Makes the server read the list before the block exists, so that finding it later needs a
    // newer reading.
    EXPECT_FALSE(offered());
    library.add(block(QStringLiteral("Beep twice"), QStringLiteral("Beep: Beep\r\n"), {}));
    // The server tells listeners after the commit, a moment later; well before five seconds.
    QElapsedTimer waited;
    waited.start();
    bool found = offered();
    // Asks again every 20 ms and gives up after three seconds. The limit has to stay below the age
    // at which a list is read anew anyway, or the test could pass without the server's notice.
    while (!found && waited.elapsed() < 3000) {
        QThread::msleep(20);
        found = offered();
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(client.close(), 0);
    EXPECT_EQ(client.close(false), 0);
}

} // namespace

} // namespace tw::snip::lsp
