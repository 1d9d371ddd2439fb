#include "FakeWorkspace.h"
#include "host/ide/IdeApplication.h"
#include "host/ide/IdeMenuItems.h"
#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace tw::host {
namespace {

class RecordingHandler final : public vbide::MenuEventSink
{
public:
    explicit RecordingHandler(QStringList &log, QString name, bool fail = false)
        : m_log(log), m_name(std::move(name)), m_fail(fail)
    {}
    void AfterClick() override
    {
        m_log.append(m_name);
        if (m_fail)
            throw PlatformError(Err::ObjectNotSet);
    }

private:
    QStringList &m_log;
    QString m_name;
    bool m_fail;
};

QStringList captions(const QMenu &menu)
{
    QStringList list;
    for (const QAction *action : menu.actions())
        list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

class IdeMenuTest : public testing::Test
{
protected:
    IdeMenuTest()
    {
        menu.addAction(QStringLiteral("Add-In Manager..."));
        menu.addSeparator();
        app = std::make_shared<IdeApplication>(&menu, workspace, box);
        items = app->AddInMenu()->GetMenuItems();
    }

    QAction *lineAction(int subIndex, int lineIndex) const
    {
        return menu.actions()[subIndex]->menu()->actions()[lineIndex];
    }

    QMenu menu;
    test::FakeWorkspace workspace;
    ScriptedMessageBox box;
    std::shared_ptr<IdeApplication> app;
    std::shared_ptr<vbide::MenuItems> items;
    QStringList clicks;
};

TEST_F(IdeMenuTest, SubmenusAndLinesGoAtTheEnd)
{
    EXPECT_EQ(app->AddInMenu()->GetMenuItems(), items); // fetched once, the same collection
    const auto first = items->AddMenu(QStringLiteral("First"));
    const auto second = items->AddMenu(QStringLiteral("Second"));
    first->GetMenuItems()->Add(QStringLiteral("One"));
    first->GetMenuItems()->Add(QStringLiteral("Two"));
    EXPECT_EQ(first->GetMenuItems(), first->GetMenuItems());

    EXPECT_EQ(captions(menu), (QStringList{"Add-In Manager...", "-", "First", "Second"}));
    EXPECT_EQ(captions(*menu.actions()[2]->menu()), (QStringList{"One", "Two"}));
    EXPECT_EQ(second->Caption(), QStringLiteral("Second"));
}

TEST_F(IdeMenuTest, ClicksReachTheConnectedHandlersUntilTheyAreDisconnected)
{
    const auto sub = items->AddMenu(QStringLiteral("Tools"));
    const auto line = sub->GetMenuItems()->Add(QStringLiteral("Run"));
    const std::int32_t a = line->ConnectEvents(std::make_shared<RecordingHandler>(clicks, "a"));
    const std::int32_t b = line->ConnectEvents(std::make_shared<RecordingHandler>(clicks, "b"));
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);

    lineAction(2, 0)->trigger();
    EXPECT_EQ(clicks, (QStringList{"a", "b"}));

    line->DisconnectEvents(a);
    lineAction(2, 0)->trigger();
    EXPECT_EQ(clicks, (QStringList{"a", "b", "b"}));

    try {
        line->DisconnectEvents(a);
        ADD_FAILURE() << "a second disconnection must fail";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), Err::InvalidCall);
    }
    EXPECT_FALSE(app->commandRunning());
}

TEST_F(IdeMenuTest, RemoveTakesTheSubmenuAwayAndLetsGoOfItsHandlers)
{
    const auto keep = items->AddMenu(QStringLiteral("Keep"));
    const auto sub = items->AddMenu(QStringLiteral("Gone"));
    const auto line = sub->GetMenuItems()->Add(QStringLiteral("Run"));
    auto handler = std::make_shared<RecordingHandler>(clicks, "h");
    const std::weak_ptr<RecordingHandler> alive = handler;
    line->ConnectEvents(std::move(handler));

    items->Remove(sub);
    EXPECT_EQ(captions(menu), (QStringList{"Add-In Manager...", "-", "Keep"}));
    EXPECT_TRUE(alive.expired());

    try {
        items->Remove(sub);
        ADD_FAILURE() << "removing twice must fail";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), Err::InvalidCall);
    }
    // A line can go on its own.
    const auto single = keep->GetMenuItems()->Add(QStringLiteral("Only"));
    keep->GetMenuItems()->Remove(single);
    EXPECT_TRUE(captions(*menu.actions()[2]->menu()).isEmpty());
}

TEST_F(IdeMenuTest, AHandlerErrorIsShownAndTheOtherHandlersStillRun)
{
    const auto line =
        items->AddMenu(QStringLiteral("Tools"))->GetMenuItems()->Add(QStringLiteral("Run"));
    line->ConnectEvents(std::make_shared<RecordingHandler>(clicks, "failing", true));
    line->ConnectEvents(std::make_shared<RecordingHandler>(clicks, "next"));

    lineAction(2, 0)->trigger();
    EXPECT_EQ(clicks, (QStringList{"failing", "next"}));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0],
              (ScriptedMessageBox::Shown{
                  QStringLiteral("The add-in command 'Run' ended with an error:\r\nError 91 - "
                                 "Object variable or With block variable not set"),
                  48, QStringLiteral("Snipvault IDE")}));
}

TEST_F(IdeMenuTest, ConnectingNothingFails)
{
    const auto line =
        items->AddMenu(QStringLiteral("Tools"))->GetMenuItems()->Add(QStringLiteral("Run"));
    try {
        line->ConnectEvents(nullptr);
        ADD_FAILURE();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), Err::ObjectNotSet);
    }
}

TEST_F(IdeMenuTest, DetachedApplicationLetsGoOfHandlersAndRefusesTheProject)
{
    const auto line =
        items->AddMenu(QStringLiteral("Tools"))->GetMenuItems()->Add(QStringLiteral("Run"));
    auto handler = std::make_shared<RecordingHandler>(clicks, "h");
    const std::weak_ptr<RecordingHandler> alive = handler;
    line->ConnectEvents(std::move(handler));
    workspace.project = std::make_shared<Project>(QStringLiteral("P"), QString());

    app->detach();
    EXPECT_TRUE(alive.expired());
    try {
        app->ActiveProject();
        ADD_FAILURE();
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.number(), Err::ObjectNotSet);
    }
}

} // namespace
} // namespace tw::host
