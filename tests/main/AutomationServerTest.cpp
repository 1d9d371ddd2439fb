// The add-in's automation server as outside clients meet it, started by a private session bus:
// our own client through AutomationBus, and GLib's through gdbus, as a script would use it.
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/automation/dbus/RemoteObject.h"
#include "platform/profile/PrivateProfile.h"
#include "support/ProgramRun.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace tw {
namespace {

using test::Outcome;
using test::runProgram;

class AutomationServer : public testing::Test
{
protected:
    AutomationServer()
    {
        // Registered in VB.INI already, so that the server's start says nothing.
        PrivateProfile::writeString(u"Add-Ins32", u"twSnipvault32.twSnip", u"0",
                                    QStringLiteral("VB.INI"));
        registered =
            runProgram(QStringLiteral(TW_ADDIN_EXECUTABLE), {QStringLiteral("--regserver")})
                .status == 0;
        EXPECT_TRUE(registered);
        bus = std::make_unique<AutomationBus>(QDBusConnection::sessionBus());
    }
    ~AutomationServer() override { bus.reset(); }

    // An object of the server, and where it lives.
    std::shared_ptr<RemoteObject> create(const QString &progId)
    {
        return std::dynamic_pointer_cast<RemoteObject>(bus->create(progId));
    }

    static Outcome gdbus(const QStringList &arguments)
    {
        return runProgram(QStringLiteral("gdbus"), arguments);
    }

    test::TestEnvironment env;
    bool registered = false;
    std::unique_ptr<AutomationBus> bus;
};

// Text with U+0000 and lone surrogates goes into the server's exchange and comes back exactly;
// a GLib client reads it as the UTF-16 code units it is, not as a string cut short.
TEST_F(AutomationServer, TextThatADBusStringCannotHoldTravelsExactly)
{
    ASSERT_TRUE(registered);
    const auto exchange = create(QStringLiteral("twSnipvault32.QIexChange"));
    ASSERT_TRUE(exchange);
    const QString text = QStringLiteral("A") + QChar(u'\0') + QStringLiteral("B") + QChar(0xD800) +
                         QStringLiteral("\u00e9");
    exchange->call(QStringLiteral("setSlot"), {Variant(QStringLiteral("k")), Variant(text)});
    EXPECT_EQ(exchange->call(QStringLiteral("getSlot"),
                             {Variant(QStringLiteral("k")), Variant::missing(), Variant(false)}),
              Variant(text));

    const Outcome r =
        gdbus({"call", "--session", "--dest", exchange->address().busName, "--object-path",
               exchange->address().path, "--method", "twSnipvault32.QIexChange.getSlot",
               "(8, <'k'>)", "(10, <byte 0>)", "(11, <int16 0>)"});
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out,
              QStringLiteral(
                  "((byte 0x08, <[uint16 65, 0, 66, 55296, 233]>), (byte 0x0a, <byte 0x00>))\n"));
}

// Walked from "/" as gdbus and busctl walk a tree, the server shows each object it holds for its
// clients, and offers no Properties interface that would not work.
TEST_F(AutomationServer, TheRootLeadsToEveryObjectAndNoNodeOffersProperties)
{
    ASSERT_TRUE(registered);
    const auto exchange = create(QStringLiteral("twSnipvault32.QIexChange"));
    const auto snip = create(QStringLiteral("twSnipvault32.twSnip"));
    ASSERT_TRUE(exchange && snip);
    const Outcome r = gdbus({"introspect", "--session", "--dest", exchange->address().busName,
                             "--object-path", "/", "--recurse"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QStringList nodes;
    for (const QString &line : r.out.split(u'\n')) {
        if (line.trimmed().startsWith(QLatin1String("node ")))
            nodes.append(line.trimmed().mid(5).section(u' ', 0, 0));
    }
    EXPECT_EQ(nodes, (QStringList{"/", "/twSnipvault32", "/twSnipvault32/QIexChange",
                                  "/twSnipvault32/QIexChange/1", "/twSnipvault32/twSnip",
                                  "/twSnipvault32/twSnip/2"}))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QLatin1String("org.freedesktop.DBus.Properties")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("interface twSnipvault32.twSnip {")))
        << r.out.toStdString();
}

} // namespace
} // namespace tw
