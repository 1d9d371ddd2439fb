// twsnip-automation as a script runs it, against the add-in's server started by a private
// session bus: the exchange's cases across the process boundary, and the errors a script meets.
#include "platform/profile/PrivateProfile.h"
#include "support/ProgramRun.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using test::Outcome;
using test::runProgram;

// Runs the add-in and client executables as separate processes and checks what a script sees of
// them: exit status, output and error text. The fixture has the add-in register itself first,
// because the client finds its server by the class name that opens its command line. Each test
// then starts the client through client(), once per command line. Calls on one command line act on
// the same object in turn, so their order decides the output.
class AutomationClientProgram : public testing::Test
{
protected:
    AutomationClientProgram()
    {
        // Registered in VB.INI already, so that the server's start says nothing.
        PrivateProfile::writeString(u"Add-Ins32", u"twSnipvault32.twSnip", u"0",
                                    QStringLiteral("VB.INI"));
        // The body runs once env is built, so the add-in registers with the test environment
        // already in place.
        registered =
            runProgram(QStringLiteral(TW_ADDIN_EXECUTABLE), {QStringLiteral("--regserver")})
                .status == 0;
        // An ASSERT_ macro cannot stand in a constructor, since it returns from the enclosing
        // function. The failure is recorded here, and the flag lets each test stop itself.
        EXPECT_TRUE(registered);
    }

    static Outcome client(const QStringList &arguments)
    {
        return runProgram(QStringLiteral(TW_CLIENT_EXECUTABLE), arguments);
    }

    test::TestEnvironment env;
    bool registered = false;
};

// Slots are set as K1, K2 and Name but read as k1, k2 and name, so keys must match in either case.
// Asking for absent with the default 7 gives 7 and also keeps it as a slot, which is why Count
// goes from 3 to 4. EmptySlot with an unknown key is no error.
TEST_F(AutomationClientProgram, UsesTheExchangeAcrossTheProcessBoundary)
{
    ASSERT_TRUE(registered);
    const Outcome r = client({"twSnipvault32.QIexChange",
                              "setSlot",
                              "K1",
                              "Null",
                              "--",
                              "setSlot",
                              "K2",
                              "Empty",
                              "--",
                              "setSlot",
                              "Name",
                              "\"Smith\"",
                              "--",
                              "Count",
                              "--",
                              "getSlot",
                              "k1",
                              "5",
                              "False",
                              "--",
                              "getSlot",
                              "k2",
                              "5",
                              "False",
                              "--",
                              "getSlot",
                              "absent",
                              "7",
                              "--",
                              "Count",
                              "--",
                              "getSlot",
                              "name",
                              "Missing",
                              "--",
                              "EmptySlot",
                              "1",
                              "--",
                              "EmptySlot",
                              "nothere",
                              "--",
                              "Count",
                              "--",
                              "MakeEmpty",
                              "--",
                              "Count"});
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.status, 0);
    // Only calls that give a value print a line, so setSlot, EmptySlot and MakeEmpty leave no
    // trace. Null and Empty are printed as words. The last, empty entry comes from the line end
    // after the final 0.
    EXPECT_EQ(r.out.split(u'\n'),
              (QStringList{"3", "Null", "Empty", "7", "4", "Smith", "2", "0", ""}));
}

// Every case is a client run of its own and must end with status 1 and one message, which names
// the failing call, or the class if no object could be made.
TEST_F(AutomationClientProgram, TellsWhichCallFailedAndWhy)
{
    ASSERT_TRUE(registered);
    const struct
    {
        QStringList arguments;
        int status;
        // What was printed before the failure stays: in the first case Count has already given 0
        // when NoSuchMember fails.
        QString out;
        QString err;
    } cases[] = {
        {{"twSnipvault32.QIexChange", "Count", "--", "NoSuchMember"},
         1,
         "0\n",
         "twsnip-automation: NoSuchMember: Error 438 - Object doesn't support this property or "
         "method (twSnipvault32.QIexChange has no 'NoSuchMember')\n"},
        {{"twSnipvault32.QIexChange", "setSlot", "a", "1", "2"},
         1,
         "",
         "twsnip-automation: setSlot: Error 450 - Wrong number of arguments or invalid property "
         "assignment\n"},
        {{"twSnipvault32.QIexChange", "setSlot", "a", "99999999999999999999&"},
         1,
         "",
         "twsnip-automation: setSlot: Error 6 - Overflow: 99999999999999999999& is out of the "
         "range "
         "of a Long\n"},
        {{"twSnipvault32.twSnip", "GetSetting", "\"no such key\""},
         1,
         "",
         "twsnip-automation: GetSetting: Error 5 - Invalid procedure call or argument: there is "
         "no setting 'no such key'\n"},
        {{"twSnipvault32.Nothing", "Count"},
         1,
         "",
         "twsnip-automation: twSnipvault32.Nothing: Error 429 - ActiveX component can't create "
         "object: no server is registered for 'twSnipvault32.Nothing' (The name "
         "twSnipvault32.Nothing was not provided by any .service files)\n"},
    };
    for (const auto &c : cases) {
        const Outcome r = client(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.out, c.out) << c.arguments.join(u' ').toStdString();
        // The text is compared exactly, line end included. In the last case that takes in the
        // bus's own wording for a name without a service file.
        EXPECT_EQ(r.err, c.err) << c.arguments.join(u' ').toStdString();
    }
}

TEST_F(AutomationClientProgram, ListsTheMembersOfTheConnectClass)
{
    ASSERT_TRUE(registered);
    const Outcome r = client({"twSnipvault32.twSnip", "--members"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The line end in the expected text makes this match the entire first line, not just its
    // beginning.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Property Get Ex As QIexChange\n")))
        << r.out.toStdString();
    // Line ends on both sides pin one complete line, wherever it comes in the list.
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("\nConnectAddIn(ByRef VBInst As VBIDE.Application)\n")))
        << r.out.toStdString();
}

} // namespace
} // namespace tw
