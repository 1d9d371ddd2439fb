#include "platform/runtime/ErrorPrompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

using namespace tw;

namespace {

const QString kPromptText =
    QStringLiteral("Error in 'fwInit_data' in module 'twSnip'\r\nErr: 53 - File not found");

} // namespace

TEST(ErrorPrompt, TextStyleAndDefaultTitle)
{
    ScriptedMessageBox box;
    box.answer(MsgAnswer::Abort);
    const ErrorPrompt prompt(box, QStringLiteral("fwInit_data"), QStringLiteral("twSnip"));
    EXPECT_EQ(prompt.run([] { throw PlatformError(53); }), ErrorPrompt::Outcome::Aborted);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0],
              (ScriptedMessageBox::Shown{kPromptText, 50,
                                         QStringLiteral("Tarrowind Snipvault 32 for VB4")}));
}

TEST(ErrorPrompt, RetryRunsTheFailedStatementAgain)
{
    ScriptedMessageBox box;
    box.answer(MsgAnswer::Retry).answer(MsgAnswer::Retry);
    const ErrorPrompt prompt(box, QStringLiteral("p"), QStringLiteral("m"));
    int runs = 0;
    EXPECT_EQ(prompt.run([&] {
        if (++runs < 3)
            throw PlatformError(5);
    }),
              ErrorPrompt::Outcome::Done);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(box.shown().size(), 2u);
    EXPECT_EQ(box.unscripted(), 0);
}

TEST(ErrorPrompt, AbortAndIgnoreAreTheCallersToInterpret)
{
    for (const auto &[answer, outcome] :
         {std::pair{MsgAnswer::Abort, ErrorPrompt::Outcome::Aborted},
          std::pair{MsgAnswer::Ignore, ErrorPrompt::Outcome::Ignored}}) {
        ScriptedMessageBox box;
        box.answer(answer);
        const ErrorPrompt prompt(box, QStringLiteral("p"), QStringLiteral("m"));
        EXPECT_EQ(prompt.run([] { throw PlatformError(9); }), outcome);
        EXPECT_FALSE(ErrorPrompt(box, QStringLiteral("p"), QStringLiteral("m")).attempt([] {
            throw PlatformError(9);
        }));
    }
}

// Whatever a statement throws reaches the prompt as an error with a number and a text.
TEST(ErrorPrompt, EveryKindOfExceptionIsPromptedWithANumberAndText)
{
    struct Case
    {
        const char *name;
        std::function<void()> statement;
        QString expected;
    };
    const Case cases[] = {
        {"platform error", [] { throw PlatformError(53); },
         QStringLiteral("Err: 53 - File not found")},
        {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("Err: 7 - Out of memory")},
        {"standard exception", [] { throw std::runtime_error("disk on fire"); },
         QStringLiteral("Err: 51 - disk on fire")},
        {"exception without text", [] { throw std::runtime_error(""); },
         QStringLiteral("Err: 51 - Internal error")},
        {"anything else", [] { throw 42; }, QStringLiteral("Err: 51 - Internal error")},
    };
    for (const Case &c : cases) {
        ScriptedMessageBox box;
        box.answer(MsgAnswer::Ignore);
        const ErrorPrompt prompt(box, QStringLiteral("p"), QStringLiteral("m"));
        EXPECT_EQ(prompt.run(c.statement), ErrorPrompt::Outcome::Ignored) << c.name;
        ASSERT_EQ(box.shown().size(), 1u) << c.name;
        EXPECT_EQ(box.shown()[0].text,
                  QStringLiteral("Error in 'p' in module 'm'\r\n") + c.expected)
            << c.name;
        // Tidy-up code swallows them all alike.
        ignoringErrors(c.statement);
    }
}

TEST(ErrorPrompt, SuccessShowsNothing)
{
    ScriptedMessageBox box;
    EXPECT_TRUE(ErrorPrompt(box, QStringLiteral("p"), QStringLiteral("m")).attempt([] {}));
    EXPECT_TRUE(box.shown().empty());
}

TEST(MessageBox, UnscriptedBoxesGiveTheAnswerAUserCouldNotRefuse)
{
    ScriptedMessageBox box;
    EXPECT_EQ(box.show(QStringLiteral("a"), 64, QStringLiteral("Tarrowind Snipvault")),
              MsgAnswer::Ok);
    EXPECT_EQ(box.show(QStringLiteral("b"), 50), MsgAnswer::Abort);
    EXPECT_EQ(box.show(QStringLiteral("c"), 36), MsgAnswer::No);
    EXPECT_EQ(box.unscripted(), 3);
    EXPECT_EQ(box.shown()[0].title, QStringLiteral("Tarrowind Snipvault"));
}
