/*
 * Checks how platform errors travel over D-Bus and how D-Bus failures turn into platform errors.
 * The plain conversions are tested on hand-made errors. The round trips use a PeerLink, where a
 * served handler answers a call with errorReply and the caller decodes the reply with
 * fromErrorReply. creationError is tested apart, because it reads some of the same D-Bus names
 * differently.
 */
#include "PeerLink.h"
#include "support/QStringPrinter.h"

#include "platform/automation/dbus/WireErrors.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// The QDBusError constructor that takes an error type cannot carry an arbitrary name, so the name
// goes in by way of an error message.
QDBusError dbusError(const QString &name, const QString &message = {})
{
    return QDBusError(QDBusMessage::createError(name, message));
}

QString busError(const char *name)
{
    return QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(name);
}

TEST(WireErrors, APlatformErrorIsNamedByItsNumberAndSaysItsDescription)
{
    // Made from a number alone, the error brings its standard text, which becomes the D-Bus
    // message. For the negative number below, -2147221504 + 1000 = -2147220504, and 4294967296 -
    // 2147220504 = 2147746792.
    const QDBusError unsupported = toDBusError(PlatformError(Err::ObjectDoesNotSupport));
    EXPECT_EQ(unsupported.name(), QStringLiteral("org.tarrowind.Snipvault.Error.Err438"));
    EXPECT_EQ(unsupported.message(),
              QStringLiteral("Object doesn't support this property or method"));

    // A negative number (an object-defined error) as its unsigned value: a name holds no sign.
    EXPECT_EQ(errorName(-2147221504 + 1000),
              QStringLiteral("org.tarrowind.Snipvault.Error.Err2147746792"));
}

// The error is both what the server sends and what the caller must get back.
struct ErrorCase
{
    const char *name;
    PlatformError error;
};

// Sent as an error reply by a server, received by its caller as the very same error.
TEST(WireErrors, PlatformErrorsComeBackToTheCallerAsThemselves)
{
    PeerLink link;
    // An empty fault means that the link is up. Without it the test stops here, as the calls below
    // would fail for an unrelated reason.
    ASSERT_EQ(link.fault(), QString());
    const std::vector<ErrorCase> cases = {
        {"Standard", PlatformError(Err::SubscriptOutOfRange)},
        {"Unsupported", PlatformError(Err::ObjectDoesNotSupport)},
        {"OwnDescription",
         PlatformError(Err::FileNotFound, QStringLiteral("File not found: "
                                                         "/tmp/a b/twsnip32.mdb"))},
        {"ObjectDefined", PlatformError(-2147221504 + 1000, QStringLiteral("Slot is busy"))},
        {"Unavailable", PlatformError(Err::RemoteServerUnavailable)},
    };
    // The handler is served once and reads next by reference, so advancing it in the loop also
    // chooses the error the server sends. That is why it is declared before the handler and not in
    // the loop.
    std::size_t next = 0;
    link.serve(QStringLiteral("/fail"),
               [&](const QDBusMessage &call) { return errorReply(call, cases[next].error); });
    for (; next < cases.size(); ++next) {
        const ErrorCase &c = cases[next];
        SCOPED_TRACE(c.name);
        const QDBusMessage reply = link.call(QStringLiteral("/fail"), QStringLiteral("Fail"));
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        // The form on the wire is checked before the rebuilt error, so a mistake made alike in
        // both directions would still show.
        EXPECT_EQ(reply.errorName(), errorName(c.error.number()));
        EXPECT_EQ(reply.errorMessage(), c.error.description());
        const PlatformError back = fromErrorReply(reply);
        EXPECT_EQ(back.number(), c.error.number());
        EXPECT_EQ(back.description(), c.error.description());
    }
}

// A description naming a value that holds U+0000 or a lone surrogate (a setting's key, say)
// arrives whole, those characters written out, rather than cut short at the U+0000.
TEST(WireErrors, ADescriptionADBusStringCannotHoldArrivesWholeWithTheCharactersWrittenOut)
{
    PeerLink link;
    ASSERT_EQ(link.fault(), QString());
    // The c between U+D800 and U+DC00 keeps them from forming a valid pair, so both are lone.
    // U+1F600 at the end is a proper pair and must pass unchanged.
    const QString key = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") + QChar(0xD800) +
                        QStringLiteral("c") + QChar(0xDC00) + QStringLiteral("\U0001F600");
    link.serve(QStringLiteral("/fail"), [&](const QDBusMessage &call) {
        return errorReply(
            call, PlatformError(Err::InvalidCall, QStringLiteral("no setting '%1' here").arg(key)));
    });
    const QDBusMessage reply = link.call(QStringLiteral("/fail"), QStringLiteral("Fail"));
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    const PlatformError back = fromErrorReply(reply);
    EXPECT_EQ(back.number(), Err::InvalidCall);
    EXPECT_EQ(back.description(),
              QStringLiteral("no setting 'a\\u0000b\\uD800c\\uDC00\U0001F600' here"));
}

TEST(WireErrors, DBusOwnFailuresOnARealLinkAreThePlatformsErrors)
{
    PeerLink link;
    ASSERT_EQ(link.fault(), QString());
    // Nothing is served at this path, but the server is alive and its side answers with an error
    // of D-Bus itself. This call has to come before dropServer(), after which the failure would be
    // a lost peer instead.
    const QDBusMessage unknown = link.call(QStringLiteral("/nowhere"), QStringLiteral("Anything"));
    ASSERT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    const PlatformError unsupported = fromErrorReply(unknown);
    EXPECT_EQ(unsupported.number(), 438);
    EXPECT_EQ(unsupported.description(),
              QStringLiteral("Object doesn't support this property or method"));

    link.dropServer();
    const QDBusMessage gone = link.call(QStringLiteral("/fail"), QStringLiteral("Fail"));
    ASSERT_EQ(gone.type(), QDBusMessage::ErrorMessage);
    const PlatformError unavailable = fromErrorReply(gone);
    // Several D-Bus names map to 462, so a failure prints the one that was received.
    EXPECT_EQ(unavailable.number(), 462) << gone.errorName().toStdString();
    EXPECT_EQ(unavailable.description(),
              QStringLiteral("The remote server machine does not exist or is unavailable"));
}

struct MappingCase
{
    QString name;
    QString message;
    int number;
    const char *description;
};

TEST(WireErrors, DBusErrorsMapToTheRuntimesNumbersAndTexts)
{
    const char *unavailable = "The remote server machine does not exist or is unavailable";
    const char *unsupported = "Object doesn't support this property or method";
    // Names with a number of their own give the standard text and drop the message that came
    // along. Failed and foreign names become 440 and keep name and message in brackets, without
    // the colon when there is no message. Our own names hold the number as unsigned 32 bits:
    // 4294967295 - 4294967296 = -1. One more no longer fits, and Errx has no digits, so both fall
    // back to 440.
    const std::vector<MappingCase> cases = {
        {busError("NoReply"), QStringLiteral("Did not receive a reply"), 462, unavailable},
        {busError("ServiceUnknown"), QStringLiteral("The name is not activatable"), 462,
         unavailable},
        {busError("NameHasNoOwner"), {}, 462, unavailable},
        {busError("Spawn.ChildSignaled"), QStringLiteral("killed"), 462, unavailable},
        {busError("Disconnected"), {}, 462, unavailable},
        {busError("NoServer"), {}, 462, unavailable},
        {busError("Timeout"), {}, 462, unavailable},
        {busError("TimedOut"), {}, 462, unavailable},
        {busError("UnknownMethod"), QStringLiteral("No such method 'Nope'"), 438, unsupported},
        {busError("UnknownObject"), {}, 438, unsupported},
        {busError("UnknownInterface"), {}, 438, unsupported},
        {busError("UnknownProperty"), {}, 438, unsupported},
        {busError("PropertyReadOnly"), {}, 438, unsupported},
        {busError("InvalidArgs"), {}, 5, "Invalid procedure call or argument"},
        {busError("InvalidSignature"), {}, 5, "Invalid procedure call or argument"},
        {busError("AccessDenied"), {}, 70, "Permission denied"},
        {busError("AuthFailed"), {}, 70, "Permission denied"},
        {busError("NoMemory"), {}, 7, "Out of memory"},
        {busError("Failed"), QStringLiteral("boom"), 440,
         "Automation error (org.freedesktop.DBus.Error.Failed: boom)"},
        {QStringLiteral("com.example.Other"), {}, 440, "Automation error (com.example.Other)"},
        // Our own name: the number as sent, the standard text when none came with it.
        {QStringLiteral("org.tarrowind.Snipvault.Error.Err9"), {}, 9, "Subscript out of range"},
        {QStringLiteral("org.tarrowind.Snipvault.Error.Err13"), QStringLiteral("Type mismatch"), 13,
         "Type mismatch"},
        {QStringLiteral("org.tarrowind.Snipvault.Error.Err4294967295"), QStringLiteral("x"), -1,
         "x"},
        {QStringLiteral("org.tarrowind.Snipvault.Error.Errx"), QStringLiteral("y"), 440,
         "Automation error (org.tarrowind.Snipvault.Error.Errx: y)"},
        {QStringLiteral("org.tarrowind.Snipvault.Error.Err4294967296"),
         {},
         440,
         "Automation error (org.tarrowind.Snipvault.Error.Err4294967296)"},
    };
    for (const MappingCase &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const PlatformError error = fromDBusError(dbusError(c.name, c.message));
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.description(), QString::fromUtf8(c.description));
    }
}

TEST(WireErrors, CreatingAnUnregisteredClassCannotCreateTheObject)
{
    // ServiceUnknown and NameHasNoOwner give 462 in the table above; during creation they mean
    // that no server was found for the class, hence 429.
    for (const char *name : {"ServiceUnknown", "NameHasNoOwner", "Spawn.ExecFailed",
                             "Spawn.ChildExited", "Spawn.ServiceNotFound"}) {
        SCOPED_TRACE(name);
        const PlatformError error = creationError(dbusError(busError(name), QStringLiteral("x")));
        EXPECT_EQ(error.number(), 429);
        EXPECT_EQ(error.description(), QStringLiteral("ActiveX component can't create object"));
    }
    // Other failures during creation keep their usual meaning: a lost reply stays 462, and an
    // error the server itself sent keeps its own number, here 53.
    EXPECT_EQ(creationError(dbusError(busError("NoReply"))).number(), 462);
    EXPECT_EQ(creationError(dbusError(errorName(53), QStringLiteral("File not found"))).number(),
              53);
}

} // namespace
