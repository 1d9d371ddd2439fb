/*
 * Clicks the items of the add-in's menu and checks which dialogs open and which message boxes
 * appear. Most clicks go through the scripted host to a twSnip that is connected anew for each
 * test. The results are read from two recorders: dialogs.calls holds the display and destroy
 * steps, box.shown() the prompts. Both keep collecting, so a test with several rounds clears them
 * before each round. One test leaves the menu out and calls AfterClick on a handler itself, which
 * lets it try codes outside the valid range.
 */
#include "AddinFixture.h"

#include "addin/CAddinMenuInterface.h"
#include "addin/MenuItemCode.h"

using namespace tw;
using namespace tw::test;

namespace {

const QString kCallingError = QStringLiteral("calling error");

// The number is filled in before the description, so a percent sign inside the description is not
// taken for a place marker. 364 and "Object was unloaded" end the prompt with "Err: 364 - Object
// was unloaded".
QString afterClickPrompt(int number, const QString &description)
{
    return QStringLiteral("Error in 'AfterClick' in module 'CAddinMenuInterface'\r\nErr: %1 - %2")
        .arg(number)
        .arg(description);
}

} // namespace

class MenuDispatch : public AddinFixture
{
protected:
    void SetUp() override
    {
        storeFolder(libraryFolder());
        snip = connect();
        // A fatal failure here skips the test body. Without it the clicks would do nothing and the
        // tests would fail far from the cause.
        ASSERT_TRUE(snip->InitOk());
    }
    void TearDown() override
    {
        snip->DisconnectAddIn(0);
        gVBInst.reset();
    }
    void click(const QString &caption)
    {
        host.click(QStringLiteral("Tarrowind Snipvault"), caption);
    }

    std::shared_ptr<twSnip> snip;
};

TEST_F(MenuDispatch, EachItemDisplaysItsDialogThenDestroysIt)
{
    click(QStringLiteral("Insert Code..."));
    click(QStringLiteral("CodeBlocks..."));
    click(QStringLiteral("Options..."));
    click(QStringLiteral("About..."));
    // The second click on the same item shows that a destroyed dialog can be opened again.
    click(QStringLiteral("About..."));
    EXPECT_EQ(dialogs.calls, (QStringList{
                                 QStringLiteral("display 1"),
                                 QStringLiteral("destroy 1"),
                                 QStringLiteral("display 2"),
                                 QStringLiteral("destroy 2"),
                                 QStringLiteral("display 3"),
                                 QStringLiteral("destroy 3"),
                                 QStringLiteral("display 4"),
                                 QStringLiteral("destroy 4"),
                                 QStringLiteral("display 4"),
                                 QStringLiteral("destroy 4"),
                             }));
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(MenuDispatch, NothingHappensOnceInitOkIsFalse)
{
    // A reload from the Options dialog that ends with No.
    QFile::remove(
        DatabaseLocation::databasePath(snip->GetSetting(QStringLiteral("db path")).toText()));
    snip->LoadSettings();
    ASSERT_FALSE(snip->InitOk());
    // Drops whatever the reload itself has shown, so that only the clicks can fill the box.
    box.clear();
    for (const char *caption : {"Insert Code...", "CodeBlocks...", "Options...", "About..."})
        click(QString::fromLatin1(caption));
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_TRUE(box.shown().empty());
}

// The valid codes run from 1 to MenuItemCode::Count, whatever that count is.
TEST_F(MenuDispatch, AHandlerAnswersCallingErrorOutsideOneToTheCount)
{
    // Both lists are compared exactly: empty calls mean that no dialog was touched, empty shown
    // means that no prompt came up.
    struct Case
    {
        std::int16_t code;
        QStringList calls;
        std::vector<ScriptedMessageBox::Shown> shown;
    };
    const auto opened = [](std::int16_t code) {
        return QStringList{QStringLiteral("display %1").arg(code),
                           QStringLiteral("destroy %1").arg(code)};
    };
    const std::vector<ScriptedMessageBox::Shown> callingError{{kCallingError, 16, kTitle}};
    // The cases stand on both sides of each limit. The upper two are computed from Count, so they
    // move along when an item is added.
    const Case cases[] = {
        {std::int16_t(-1), {}, callingError},
        {std::int16_t(0), {}, callingError},
        {std::int16_t(1), opened(1), {}},
        {MenuItemCode::Count, opened(MenuItemCode::Count), {}},
        {std::int16_t(MenuItemCode::Count + 1), {}, callingError},
    };
    for (const Case &c : cases) {
        // Each case gets a handler of its own, so no code from an earlier Init can remain in it.
        CAddinMenuInterface handler(services);
        handler.Init(c.code, snip);
        dialogs.calls.clear();
        box.clear();
        handler.AfterClick();
        EXPECT_EQ(dialogs.calls, c.calls) << c.code;
        EXPECT_EQ(box.shown(), c.shown) << c.code;
    }
}

// Retry displays again, and since the scripted failure covers one call, the second display
// succeeds and is destroyed. Ignore goes straight on to the destroy. Abort leaves at once, so no
// destroy is recorded.
TEST_F(MenuDispatch, PromptAnswersAfterAFailingDisplay)
{
    struct Case
    {
        int answer;
        QStringList calls;
    };
    const auto failing = [](const auto &) { throw PlatformError(Err::ObjectUnloaded); };
    const Case cases[] = {
        {MsgAnswer::Retry,
         {QStringLiteral("display 4"), QStringLiteral("display 4"), QStringLiteral("destroy 4")}},
        {MsgAnswer::Ignore, {QStringLiteral("display 4"), QStringLiteral("destroy 4")}},
        {MsgAnswer::Abort, {QStringLiteral("display 4")}},
    };
    for (const Case &c : cases) {
        dialogs.calls.clear();
        dialogs.then(failing);
        box.clear();
        // The answer has to be waiting before the click, because the prompt is answered while the
        // click is still running.
        box.answer(c.answer);
        click(QStringLiteral("About..."));
        EXPECT_EQ(dialogs.calls, c.calls) << c.answer;
        EXPECT_EQ(box.shown(), (std::vector<ScriptedMessageBox::Shown>{
                                   {afterClickPrompt(364, QStringLiteral("Object was unloaded")),
                                    50, kAppTitle}}));
        // No answer ends the add-in, not even Abort. The next round needs this, as clicks are
        // ignored once InitOk is false.
        EXPECT_TRUE(snip->InitOk());
    }
}
