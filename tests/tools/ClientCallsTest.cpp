// The client's calls as written on a command line, made on an exchange object in this process.
#include "tools/automation/ClientCalls.h"
#include "data/QIexChange.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Checks how command-line words become calls, and what those calls do to an exchange object in the
// same process, with no server involved. Words go through parseCalls, which either gives the calls
// or sets a fault; runCall then makes each call and may give a text to print. This helper is for
// words that should parse and reports any fault as a test failure.
std::vector<ClientCall> parsed(const QStringList &words)
{
    QString fault;
    auto calls = parseCalls(words, &fault);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    return calls;
}

TEST(ClientCalls, SplitsCallsAtDoubleDashesAndReadsAssignments)
{
    const auto calls =
        parsed({"setSlot", "Name", "\"Smith\"", "--", "Count", "--", "Value=12", "getSlot", "a"});
    // Stops here on a wrong count, since the lines below index up to calls[3].
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].member, QStringLiteral("setSlot"));
    EXPECT_EQ(calls[0].arguments, (QStringList{"Name", "\"Smith\""}));
    EXPECT_EQ(calls[1].member, QStringLiteral("Count"));
    EXPECT_TRUE(calls[1].arguments.isEmpty());
    EXPECT_EQ(calls[2].member, QStringLiteral("Value"));
    EXPECT_EQ(calls[2].kind, InvokeKind::PropertyLet);
    EXPECT_EQ(calls[2].arguments, QStringList{"12"});
    // An assignment ends its call: the next word starts another.
    EXPECT_EQ(calls[3].member, QStringLiteral("getSlot"));
}

// A fault refuses the entire command line: "Count -- --" gives no calls at all, although its first
// call is sound. The second "--" is the one at fault there, as nothing stands between the two.
TEST(ClientCalls, RefusesWordsThatNameNoMember)
{
    const struct
    {
        QStringList words;
        const char *fault;
    } cases[] = {
        {{}, "no member to call"},
        {{"--", "Count"}, "a '--' with no member call before it"},
        {{"Count", "--", "--"}, "a '--' with no member call before it"},
        {{"=5"}, "'=5' is not a member name"},
        {{"12"}, "'12' is not a member name"},
    };
    for (const auto &c : cases) {
        QString fault;
        EXPECT_TRUE(parseCalls(c.words, &fault).empty());
        EXPECT_EQ(fault, QString::fromUtf8(c.fault)) << c.words.join(u' ').toStdString();
    }
}

TEST(ClientCalls, MakesTheExchangesCallsAndPrintsWhatTheyGive)
{
    // One object serves all the runs below, so each expectation builds on the slots left by the
    // one before.
    QIexChange ex;
    const auto run = [&](const QStringList &words) {
        QStringList printed;
        for (const ClientCall &call : parsed(words)) {
            // A call without a result adds nothing, so three setSlot calls and Count print just
            // "3".
            if (const auto result = runCall(ex, call))
                printed.append(*result);
        }
        return printed;
    };
    EXPECT_EQ(run({"setSlot", "K1", "Null", "--", "setSlot", "K2", "Empty", "--", "setSlot", "Text",
                   "\"007\"", "--", "Count"}),
              QStringList{"3"});
    // False as the third argument leaves the slot in place. The text 007 comes back in quotes, so
    // it has not turned into the number 7. With Missing as default, an absent key gives Empty and
    // adds no slot.
    EXPECT_EQ(run({"getSlot", "k1", "5", "False", "--", "getSlot", "k2", "5", "False", "--",
                   "getSlot", "text", "Missing", "False", "--", "getSlot", "absent", "Missing"}),
              (QStringList{"Null", "Empty", "\"007\"", "Empty"}));
    // No slot has the key 1, so it acts as a position; the three slots become 2.
    EXPECT_EQ(run({"EmptySlot", "1", "--", "Count", "--", "MakeEmpty", "--", "Count"}),
              (QStringList{"2", "0"}));
    const auto error = test::errorOf([&] { run({"NoSuchMember"}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 438);
    // The description carries no "Error 438" prefix; the number is held apart from it.
    EXPECT_EQ(error->description(),
              QStringLiteral("Object doesn't support this property or method "
                             "(twSnipvault32.QIexChange has no 'NoSuchMember')"));
}

TEST(ClientCalls, DescribesTheMembersAsTheTypeLibraryDeclaresThem)
{
    const QIexChange ex;
    // The comparison covers order as well as wording, so a member added, moved or declared
    // differently must be changed here too. Square brackets mark an optional argument.
    EXPECT_EQ(describeMembers(ex),
              (QStringList{"Property Get Count As Long",
                           "getSlot(vsSlot As String, ByRef vDefault As Variant, [vbClear As "
                           "Variant]) As Variant",
                           "setSlot(vsSlot As String, vValue As Variant)", "MakeEmpty()",
                           "EmptySlot(ByRef vsSlot As Variant)"}));
}

} // namespace
} // namespace tw
