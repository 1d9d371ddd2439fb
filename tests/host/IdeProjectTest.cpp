/*
 * These tests drive the objects an add-in reaches from IdeApplication: the active project, its
 * selected components, and its active form. A fake workspace stands for the IDE, and the tests
 * change its project, selection and code window flag directly between calls. Each test starts with
 * two modules of equal text, basA and basB, and an empty selection. Errors are raised as
 * exceptions and compared by number.
 */
#include "FakeWorkspace.h"
#include "host/ide/IdeApplication.h"
#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"

#include <QMenu>

#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

namespace tw::host {
namespace {

int errorOf(const std::function<void()> &call)
{
    // The result is 0 when the call returns without raising, which is how a test asserts success.
    return tw::test::raisedErrorNumber(call);
}

class IdeProjectTest : public testing::Test
{
protected:
    IdeProjectTest() : app(std::make_shared<IdeApplication>(&menu, workspace, box))
    {
        // The application was built before this project existed, so it has to look the project up
        // in the workspace at each call.
        workspace.project = std::make_shared<Project>(QStringLiteral("P"), env.root());
        for (const char *name : {"basA", "basB"}) {
            auto component = std::make_shared<vbsource::SourceComponent>(
                vbsource::ComponentKind::Module, env.root() + QStringLiteral("/%1.bas").arg(name));
            component->setFileBytes("Option Explicit\r\nSub Main()\r\nEnd Sub\r\n");
            workspace.project->add(component);
        }
    }

    tw::test::TestEnvironment env;
    QMenu menu;
    test::FakeWorkspace workspace;
    ScriptedMessageBox box;
    // Declared last because it is built from the menu, the workspace and the box, which must exist
    // before it and outlive it.
    std::shared_ptr<IdeApplication> app;
};

TEST_F(IdeProjectTest, InsertFileGoesIntoTheFirstSelectedComponent)
{
    // The selection runs against the project's order, so Item(0) has to be basB. Taking the
    // project's first component instead would change basA.
    workspace.selected = {workspace.project->components()[1], workspace.project->components()[0]};
    const QString file = env.root() + QStringLiteral("/block.txt");
    tw::test::writeFile(file, "Dim n As Integer\r\n");

    const auto selected = app->ActiveProject()->GetSelectedComponents();
    EXPECT_EQ(selected->Count(), 2);
    selected->Item(0)->InsertFile(file);

    EXPECT_EQ(workspace.project->components()[1]->code(),
              QStringLiteral("Option Explicit\nDim n As Integer\nSub Main()\nEnd Sub\n"));
    EXPECT_TRUE(workspace.project->components()[1]->isModified());
    EXPECT_FALSE(workspace.project->components()[0]->isModified());
    // "Option Explicit" and its line break are 16 characters, so 16 is the offset where the
    // inserted line begins.
    EXPECT_EQ(workspace.log, QStringList{"show basB at 16"});
}

TEST_F(IdeProjectTest, ErrorsOfTheProjectObjects)
{
    const auto project = app->ActiveProject();
    EXPECT_EQ(errorOf([&] { project->GetSelectedComponents()->Item(0); }),
              Err::SubscriptOutOfRange);
    workspace.selected = {workspace.project->components()[0]};
    // Indexes count from 0, so with one component selected 1 is already past the end.
    EXPECT_EQ(errorOf([&] { project->GetSelectedComponents()->Item(1); }),
              Err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] {
                  project->GetSelectedComponents()->Item(0)->InsertFile(env.root() + "/none");
              }),
              Err::FileNotFound);

    workspace.hasCodeWindow = false;
    EXPECT_EQ(errorOf([&] { project->GetActiveForm()->SetFocus(); }), Err::ObjectNotSet);
    workspace.hasCodeWindow = true;
    EXPECT_EQ(errorOf([&] { project->GetActiveForm()->SetFocus(); }), 0);

    // A project that has been closed is no longer reachable.
    const auto component = project->GetSelectedComponents()->Item(0);
    workspace.project.reset();
    workspace.selected.clear();
    EXPECT_EQ(errorOf([&] { project->GetActiveForm(); }), Err::ObjectNotSet);
    EXPECT_EQ(errorOf([&] { app->ActiveProject(); }), Err::ObjectNotSet);
    // The file does not exist either, yet the error is ObjectNotSet: the lost component is noticed
    // before the file is looked for.
    EXPECT_EQ(errorOf([&] { component->InsertFile(env.root() + "/none"); }), Err::ObjectNotSet);
}

} // namespace
} // namespace tw::host
