// Automation between two connections to a private session bus (the test runs under
// dbus-run-session): creation by ProgID, calls both ways, nested calls, object identity, release
// and the errors a caller meets.
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/dbus/RemoteObject.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QXmlStreamReader>

#include <map>

#include <gtest/gtest.h>

namespace tw {
namespace {

using test::errorOf;

bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// A small class with every kind of member the dispatch layer moves: values, a by-reference
// parameter, an optional one, objects in and out, a call back into the caller, an error.
class Sample : public DispatchObject
{
public:
    QStringList memberNames() const override { return table().names(); }
    std::vector<MemberInfo> memberInfo() const override { return table().info(); }
    QString interfaceName() const override { return QStringLiteral("Test.Sample"); }
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override
    {
        return table().invoke(*this, member, kind, args);
    }

    Variant value;
    std::shared_ptr<DispatchObject> held;
    std::function<void()> duringWait;

private:
    static const MemberTable<Sample> &table()
    {
        using Args = std::vector<Variant>;
        static const MemberTable<Sample> t = [] {
            MemberTable<Sample> m;
            const QString v = QStringLiteral("Variant");
            m.add(QStringLiteral("Value"), InvokeKind::PropertyGet, 0, 0, [](Sample &s, Args &) {
                 return s.value;
             }).describe({}, v);
            m.add(QStringLiteral("Value"), InvokeKind::PropertyLet, 1, 1, [](Sample &s, Args &a) {
                 s.value = a[0];
                 return Variant();
             }).describe({{QStringLiteral("value"), v}});
            m.add(QStringLiteral("Twice"), InvokeKind::Method, 1, 2,
                  [](Sample &, Args &a) {
                      a[0] = Variant(a[0].toLong() * 2);
                      return Variant(a[1].isMissing() ? QStringLiteral("no label") : a[1].toText());
                  })
                .describe({{QStringLiteral("n"), QStringLiteral("Long"), true},
                           {QStringLiteral("label"), v, false, true}},
                          v);
            m.add(QStringLiteral("Hold"), InvokeKind::Method, 1, 1, [](Sample &s, Args &a) {
                 s.held = objectArgument<DispatchObject>(a[0]);
                 return Variant();
             }).describe({{QStringLiteral("object"), QStringLiteral("Object")}});
            m.add(QStringLiteral("Held"), InvokeKind::PropertyGet, 0, 0, [](Sample &s, Args &) {
                 return Variant(ObjectRef(s.held));
             }).describe({}, QStringLiteral("Object"));
            m.add(QStringLiteral("AskHeld"), InvokeKind::Method, 0, 0, [](Sample &s, Args &) {
                 return s.held->get(QStringLiteral("Value")); // a call back into the caller
             }).describe({}, v);
            m.add(QStringLiteral("Fail"), InvokeKind::Method, 0, 0,
                  [](Sample &, Args &) -> Variant {
                      throw PlatformError(9, QStringLiteral("Subscript out of range: no slot 'x'"));
                  });
            m.add(QStringLiteral("Wait"), InvokeKind::Method, 0, 0, [](Sample &s, Args &) {
                QEventLoop loop;
                QTimer::singleShot(50, &loop, [&] {
                    if (s.duringWait)
                        s.duringWait();
                    loop.quit();
                });
                loop.exec();
                return Variant();
            });
            return m;
        }();
        return t;
    }
};

class AutomationBusTest : public ::testing::Test
{
protected:
    AutomationBusTest()
        : serverConnection(
              QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"))),
          clientConnection(
              QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client")))
    {
        registry.registerClass(QStringLiteral("Test.Sample"), [this] {
            auto sample = std::make_shared<Sample>();
            served.push_back(sample);
            return sample;
        });
        server = std::make_unique<AutomationBus>(serverConnection);
        client = std::make_unique<AutomationBus>(clientConnection);
        QString fault;
        serving = server->serve(registry, {QStringLiteral("Test.Sample")}, &fault);
        EXPECT_TRUE(serving) << fault.toStdString();
    }
    ~AutomationBusTest() override
    {
        client.reset();
        server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    QDBusConnection serverConnection;
    QDBusConnection clientConnection;
    ClassRegistry registry;
    std::vector<std::weak_ptr<Sample>> served;
    std::unique_ptr<AutomationBus> server;
    std::unique_ptr<AutomationBus> client;
    bool serving = false;
};

TEST_F(AutomationBusTest, ValuesTravelAndComeBackAsTheyWere)
{
    ASSERT_TRUE(serverConnection.isConnected()) << "run this test under dbus-run-session";
    const auto sample = client->create(QStringLiteral("Test.Sample"));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->interfaceName(), QStringLiteral("Test.Sample"));
    const std::vector<Variant> values = {
        Variant(),
        Variant::null(),
        Variant(std::int16_t(-7)),
        Variant(std::int32_t(70000)),
        Variant(2.5),
        Variant(QStringLiteral("tab\there, ü, \"quoted\"")),
        // What a D-Bus string cannot hold, exactly.
        Variant(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") + QChar(0xD800)),
        Variant(QChar(0xDC00) + QStringLiteral("\U0001F600")),
        Variant(true),
        Variant(false),
        Variant(ObjectRef()),
    };
    for (const Variant &value : values) {
        std::vector<Variant> args{value};
        sample->invoke(QStringLiteral("value"), InvokeKind::PropertyLet, args);
        const Variant back = sample->get(QStringLiteral("Value"));
        EXPECT_EQ(back.type(), value.type()) << debugText(value).toStdString();
        EXPECT_TRUE(back.isObject() ? !back.toObject() : back == value)
            << debugText(value).toStdString() << " came back as " << debugText(back).toStdString();
    }
}

TEST_F(AutomationBusTest, ByReferenceAndOptionalArgumentsBehaveAsInProcess)
{
    const auto sample = client->create(QStringLiteral("Test.Sample"));
    std::vector<Variant> args{Variant(std::int32_t(21))};
    EXPECT_EQ(sample->invoke(QStringLiteral("TWICE"), InvokeKind::Method, args).toText(),
              QStringLiteral("no label"));
    EXPECT_EQ(args[0].toLong(), 42);
    EXPECT_EQ(
        sample->call(QStringLiteral("Twice"), {Variant(1), Variant(QStringLiteral("x"))}).toText(),
        QStringLiteral("x"));
    // Checked before anything is sent, from the server's own type information.
    EXPECT_EQ(test::errorNumberOf([&] { sample->call(QStringLiteral("Twice")); }), 449);
    EXPECT_EQ(test::errorNumberOf([&] {
                  sample->call(QStringLiteral("Twice"), {Variant(1), Variant(2), Variant(3)});
              }),
              450);
    EXPECT_EQ(test::errorNumberOf([&] { sample->call(QStringLiteral("Nope")); }), 438);
}

TEST_F(AutomationBusTest, ErrorsComeBackWithTheirNumberAndDescription)
{
    const auto sample = client->create(QStringLiteral("Test.Sample"));
    const auto error = errorOf([&] { sample->call(QStringLiteral("Fail")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 9);
    EXPECT_EQ(error->description(), QStringLiteral("Subscript out of range: no slot 'x'"));

    const auto unknown = errorOf([&] { client->create(QStringLiteral("Test.NoSuchClass")); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->number(), 429);
    EXPECT_TRUE(unknown->description().startsWith(
        QStringLiteral("ActiveX component can't create object: no server is registered for "
                       "'Test.NoSuchClass'")))
        << unknown->description().toStdString();

    const auto invalid = errorOf([&] { client->create(QStringLiteral("no dots")); });
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->description(),
              QStringLiteral("ActiveX component can't create object: 'no dots' is not a ProgID"));
}

TEST_F(AutomationBusTest, ObjectsGoBothWaysKeepTheirIdentityAndServeNestedCalls)
{
    const auto sample = client->create(QStringLiteral("Test.Sample"));
    auto mine = std::make_shared<Sample>();
    mine->value = Variant(QStringLiteral("the client's own"));
    sample->call(QStringLiteral("Hold"), {Variant(ObjectRef(mine))});
    // The server calls back into the client while the client waits for its answer.
    EXPECT_EQ(sample->call(QStringLiteral("AskHeld")).toText(), QStringLiteral("the client's own"));
    // Back home, a reference is the object itself, not a proxy of a proxy.
    EXPECT_EQ(sample->get(QStringLiteral("Held")).toObject(), ObjectRef(mine));
    EXPECT_EQ(client->exportedCount(), 1u);

    // The server's object passed back to the server is the server's own object.
    const auto other = client->create(QStringLiteral("Test.Sample"));
    other->call(QStringLiteral("Hold"), {Variant(ObjectRef(sample))});
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(served[1].lock()->held, served[0].lock());
}

TEST_F(AutomationBusTest, GivingUpTheLastProxyReleasesTheServersObjects)
{
    int lastReleased = 0;
    QObject::connect(server.get(), &AutomationBus::lastObjectReleased, [&] { ++lastReleased; });
    auto sample = client->create(QStringLiteral("Test.Sample"));
    auto mine = std::make_shared<Sample>();
    sample->call(QStringLiteral("Hold"), {Variant(ObjectRef(mine))});
    // Sent twice, held once: one proxy on the client gives both back.
    const Variant again = sample->get(QStringLiteral("Held"));
    EXPECT_EQ(server->exportedCount(), 1u);
    EXPECT_EQ(client->exportedCount(), 1u);
    sample.reset();
    ASSERT_TRUE(waitUntil([&] { return server->exportedCount() == 0; }));
    EXPECT_EQ(lastReleased, 1);
    EXPECT_TRUE(served[0].expired());
    // The server's object held the client's; it went with it.
    ASSERT_TRUE(waitUntil([&] { return client->exportedCount() == 0; }));
}

TEST_F(AutomationBusTest, APeerThatLeavesTheBusReleasesWhatItHeldAndCannotBeCalled)
{
    int lastReleased = 0;
    QObject::connect(server.get(), &AutomationBus::lastObjectReleased, [&] { ++lastReleased; });
    QString vanished;
    QObject::connect(client.get(), &AutomationBus::peerVanished,
                     [&](const QString &peer) { vanished = peer; });
    const auto sample = client->create(QStringLiteral("Test.Sample"));
    const QString serverName = server->uniqueName();
    ASSERT_EQ(server->exportedCount(), 1u);

    // The server goes away while the client still holds its object.
    server.reset();
    serverConnection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    ASSERT_TRUE(waitUntil([&] { return !vanished.isEmpty(); }));
    EXPECT_EQ(vanished, serverName);
    const auto error = errorOf([&] { sample->get(QStringLiteral("Value")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 462);
    EXPECT_EQ(error->description(),
              QStringLiteral("The remote server machine does not exist or is unavailable (%1 has "
                             "left the bus)")
                  .arg(serverName));
}

TEST_F(AutomationBusTest, TheServerNoticesAClientThatLeft)
{
    int lastReleased = 0;
    QObject::connect(server.get(), &AutomationBus::lastObjectReleased, [&] { ++lastReleased; });
    auto sample = client->create(QStringLiteral("Test.Sample"));
    client.reset(); // the proxy stays, but its bus is gone: it gives nothing back
    clientConnection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    ASSERT_TRUE(waitUntil([&] { return server->exportedCount() == 0; }));
    EXPECT_EQ(lastReleased, 1);
    EXPECT_EQ(test::errorNumberOf([&] { sample->get(QStringLiteral("Value")); }), 462);
}

TEST_F(AutomationBusTest, ASecondCallIntoABusyServerIsRefused)
{
    const auto sample = client->create(QStringLiteral("Test.Sample"));
    std::optional<PlatformError> refused;
    // While the server is busy with Wait, the client's event loop runs (it waits with the GUI
    // alive) and a timer of its own tries to call the server again.
    QTimer::singleShot(10,
                       [&] { refused = errorOf([&] { sample->get(QStringLiteral("Value")); }); });
    sample->call(QStringLiteral("Wait"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->number(), 440);
    EXPECT_EQ(refused->description(),
              QStringLiteral("Automation error (Test.Sample is still busy with an earlier call and "
                             "refused this one; try again when it has finished)"));
    EXPECT_FALSE(client->isBusy(server->uniqueName()));
}

TEST_F(AutomationBusTest, MalformedAndUnknownCallsGetAClearError)
{
    const auto sample =
        std::dynamic_pointer_cast<RemoteObject>(client->create(QStringLiteral("Test.Sample")));
    ASSERT_TRUE(sample);
    const ObjectAddress address = sample->address();
    struct Case
    {
        QString path;
        QString member;
        QList<QVariant> arguments;
        QString errorName;
        QString message;
    };
    const QString path = address.path;
    const std::vector<Case> cases = {
        {path,
         QStringLiteral("let_Value"),
         {QVariant(5)},
         QStringLiteral("org.tarrowind.Snipvault.Error.Err13"),
         {}},
        {path,
         QStringLiteral("NoSuchMember"),
         {},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
         QStringLiteral("Test.Sample has no member 'NoSuchMember'")},
        {QStringLiteral("/Test/Sample/999"),
         QStringLiteral("Value"),
         {},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
         QStringLiteral("There is no object /Test/Sample/999 in this process (released, or "
                        "never created)")},
        {QStringLiteral("/"),
         QStringLiteral("CreateObject"),
         {QVariant(QStringLiteral("Test.Other"))},
         QStringLiteral("org.tarrowind.Snipvault.Error.Err429"),
         QStringLiteral("ActiveX component can't create object: this server has no class "
                        "'Test.Other'")},
    };
    for (const Case &c : cases) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(address.busName, c.path, {}, c.member);
        message.setArguments(c.arguments);
        const QDBusMessage answer = clientConnection.call(message, QDBus::BlockWithGui);
        ASSERT_EQ(answer.type(), QDBusMessage::ErrorMessage) << c.member.toStdString();
        EXPECT_EQ(answer.errorName(), c.errorName) << c.member.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(answer.errorMessage(), c.message);
        }
    }
    EXPECT_EQ(server->exportedCount(), 1u);
}

// The introspection document of `path`, as busctl and gdbus read it.
QString introspect(QDBusConnection &connection, const QString &busName, const QString &path)
{
    const QDBusMessage answer =
        connection.call(QDBusMessage::createMethodCall(
                            busName, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                            QStringLiteral("Introspect")),
                        QDBus::BlockWithGui);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage)
        << path.toStdString() << ": " << answer.errorMessage().toStdString();
    return answer.arguments().value(0).toString();
}

// What a node's document names: its interfaces and its child nodes.
struct Node
{
    QStringList interfaces;
    QStringList children;
};

Node readNode(const QString &xml)
{
    Node node;
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QString name = reader.attributes().value(QLatin1String("name")).toString();
        if (reader.name() == u"interface")
            node.interfaces.append(name);
        else if (reader.name() == u"node" && depth == 2)
            node.children.append(name);
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return node;
}

// Walking the child nodes from "/" as `busctl tree` does finds every object the server holds
// for its clients; no node offers a Properties interface, since a class's properties are methods.
TEST_F(AutomationBusTest, TheRootListsTheObjectsAsChildNodesForATreeWalk)
{
    const auto first =
        std::dynamic_pointer_cast<RemoteObject>(client->create(QStringLiteral("Test.Sample")));
    const auto second =
        std::dynamic_pointer_cast<RemoteObject>(client->create(QStringLiteral("Test.Sample")));
    ASSERT_TRUE(first && second);
    const QString busName = first->address().busName;

    QStringList objects;
    std::vector<QString> pending{QStringLiteral("/")};
    std::map<QString, Node> nodes;
    while (!pending.empty()) {
        const QString path = pending.back();
        pending.pop_back();
        const Node node = readNode(introspect(clientConnection, busName, path));
        EXPECT_FALSE(node.interfaces.contains(QStringLiteral("org.freedesktop.DBus.Properties")))
            << path.toStdString();
        if (node.interfaces.contains(QStringLiteral("Test.Sample")))
            objects.append(path);
        for (const QString &child : node.children)
            pending.push_back((path == u'/' ? path : path + u'/') + child);
        nodes[path] = node;
    }
    objects.sort();
    EXPECT_EQ(objects, (QStringList{first->address().path, second->address().path}));
    EXPECT_EQ(nodes[QStringLiteral("/")].interfaces,
              (QStringList{QStringLiteral("org.tarrowind.Snipvault.ClassFactory"),
                           QStringLiteral("org.freedesktop.DBus.Introspectable"),
                           QStringLiteral("org.freedesktop.DBus.Peer")}));
    EXPECT_EQ(nodes[QStringLiteral("/")].children, QStringList{QStringLiteral("Test")});
    EXPECT_EQ(nodes[QStringLiteral("/Test/Sample")].children,
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(nodes[first->address().path].interfaces,
              (QStringList{QStringLiteral("Test.Sample"),
                           QStringLiteral("org.tarrowind.Snipvault.Object"),
                           QStringLiteral("org.freedesktop.DBus.Introspectable"),
                           QStringLiteral("org.freedesktop.DBus.Peer")}));

    // Ping is answered on every node.
    const QDBusMessage ping = clientConnection.call(
        QDBusMessage::createMethodCall(busName, first->address().path,
                                       QStringLiteral("org.freedesktop.DBus.Peer"),
                                       QStringLiteral("Ping")),
        QDBus::BlockWithGui);
    EXPECT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
}

// The calls a standard client makes that this server has no answer for, and a Release that does
// not say how many references it gives back: refused with an error that says why; the object
// stays.
TEST_F(AutomationBusTest, PropertiesAndAMalformedReleaseAreRefused)
{
    const auto sample =
        std::dynamic_pointer_cast<RemoteObject>(client->create(QStringLiteral("Test.Sample")));
    ASSERT_TRUE(sample);
    const ObjectAddress address = sample->address();
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString release = QStringLiteral("org.tarrowind.Snipvault.Object");
    const QString propertiesMessage =
        QStringLiteral("The object %1 has no interface org.freedesktop.DBus.Properties: the "
                       "properties of its class are methods (a Property Get under its own name, "
                       "Let and Set as let_<name> and set_<name>)")
            .arg(address.path);
    struct Case
    {
        const char *name;
        QString path;
        QString interface;
        QString member;
        QList<QVariant> arguments;
        QString errorName;
        QString message;
    };
    const std::vector<Case> cases = {
        {"PropertiesGet",
         address.path,
         properties,
         QStringLiteral("Get"),
         {QStringLiteral("Test.Sample"), QStringLiteral("Value")},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
         propertiesMessage},
        {"PropertiesGetAll",
         address.path,
         properties,
         QStringLiteral("GetAll"),
         {QStringLiteral("Test.Sample")},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
         propertiesMessage},
        {"ObjectManager",
         QStringLiteral("/"),
         QStringLiteral("org.freedesktop.DBus.ObjectManager"),
         QStringLiteral("GetManagedObjects"),
         {},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
         QStringLiteral("The object / has no interface org.freedesktop.DBus.ObjectManager")},
        {"IntrospectNowhere",
         QStringLiteral("/Test/Other"),
         QStringLiteral("org.freedesktop.DBus.Introspectable"),
         QStringLiteral("Introspect"),
         {},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
         QStringLiteral("There is no object /Test/Other in this process (released, or never "
                        "created)")},
        {"ReleaseWithoutACount",
         address.path,
         release,
         QStringLiteral("Release"),
         {},
         QStringLiteral("org.tarrowind.Snipvault.Error.Err5"),
         QStringLiteral("Invalid procedure call or argument (Release takes one count of the "
                        "references given back, of D-Bus type 'u', not '')")},
        {"ReleaseWithASignedCount",
         address.path,
         release,
         QStringLiteral("Release"),
         {QVariant(qint32(1))},
         QStringLiteral("org.tarrowind.Snipvault.Error.Err5"),
         QStringLiteral("Invalid procedure call or argument (Release takes one count of the "
                        "references given back, of D-Bus type 'u', not 'i')")},
        {"ReleaseWithTwoCounts",
         address.path,
         release,
         QStringLiteral("Release"),
         {QVariant(quint32(1)), QVariant(quint32(1))},
         QStringLiteral("org.tarrowind.Snipvault.Error.Err5"),
         QStringLiteral("Invalid procedure call or argument (Release takes one count of the "
                        "references given back, of D-Bus type 'u', not 'uu')")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDBusMessage message =
            QDBusMessage::createMethodCall(address.busName, c.path, c.interface, c.member);
        message.setArguments(c.arguments);
        const QDBusMessage answer = clientConnection.call(message, QDBus::BlockWithGui);
        ASSERT_EQ(answer.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(answer.errorName(), c.errorName);
        EXPECT_EQ(answer.errorMessage(), c.message);
    }
    EXPECT_EQ(server->exportedCount(), 1u);
    EXPECT_EQ(sample->get(QStringLiteral("Value")), Variant());
}

} // namespace
} // namespace tw
