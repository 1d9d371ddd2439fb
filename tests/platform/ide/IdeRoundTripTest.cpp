// The IDE's objects reached from "another process": every call of the add-in's side goes through
// a typed proxy, a loopback that carries objects as the bus does, and the dispatch wrapper of the
// host's object, and back.
#include "IdeFakes.h"
#include "Loopback.h"
#include "platform/ide/remote/IdeDispatch.h"
#include "platform/ide/remote/IdeProxies.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"
#include "support/RecordingHost.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace tw;
using namespace tw::test;

namespace {

// The interface of the object that a proxy of the add-in's side calls, empty for no proxy.
QString remoteInterface(const ObjectRef &object)
{
    const auto *proxy = dynamic_cast<const DispatchProxy *>(object.get());
    return proxy ? proxy->target()->interfaceName() : QString();
}

class IdeRoundTrip : public ::testing::Test
{
protected:
    RecordingHost host;
    std::shared_ptr<vbide::Application> ide = across(host.application());
    const QString addInMenu = QStringLiteral("Tarrowind Snipvault");
};

TEST_F(IdeRoundTrip, TheApplicationIsAProxyOfTheHostsApplication)
{
    ASSERT_NE(ide, nullptr);
    EXPECT_NE(ide, host.application());
    EXPECT_EQ(remoteInterface(ide), QStringLiteral("VBIDE.Application"));
    // Carried back, it is the host's own object again.
    EXPECT_EQ(across(ide), host.application());
}

TEST_F(IdeRoundTrip, BuildsClicksAndRemovesTheSubmenu)
{
    const auto items = ide->AddInMenu()->GetMenuItems();
    const auto sub = items->AddMenu(addInMenu);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Caption(), addInMenu);
    const auto line = sub->GetMenuItems()->Add(QStringLiteral("Insert Code..."));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Caption(), QStringLiteral("Insert Code..."));

    // The handler lives on the add-in's side; the host calls it through a proxy of its own.
    const auto handler = std::make_shared<fake::MenuEventSink>();
    const std::int32_t cookie = line->ConnectEvents(handler);
    EXPECT_EQ(cookie, 101);
    host.click(addInMenu, QStringLiteral("Insert Code..."));
    EXPECT_EQ(handler->clicks, 1);
    line->DisconnectEvents(cookie);
    host.click(addInMenu, QStringLiteral("Insert Code..."));
    EXPECT_EQ(handler->clicks, 1);
    EXPECT_EQ(host.connectedHandlers(), 0);

    // The host finds the submenu among its own items: Remove got the host's object back.
    items->Remove(sub);
    EXPECT_EQ(host.addInMenu(), QStringList());
    EXPECT_EQ(host.log, (QStringList{
                            QStringLiteral("AddMenu Tarrowind Snipvault"),
                            QStringLiteral("Add Insert Code..."),
                            QStringLiteral("ConnectEvents Insert Code... -> 101"),
                            QStringLiteral("DisconnectEvents Insert Code... 101"),
                            QStringLiteral("Remove Tarrowind Snipvault"),
                        }));
}

TEST_F(IdeRoundTrip, RemovesALineOfTheSubmenu)
{
    const auto sub = ide->AddInMenu()->GetMenuItems()->AddMenu(addInMenu);
    const auto subItems = sub->GetMenuItems();
    const auto first = subItems->Add(QStringLiteral("Insert Code..."));
    subItems->Add(QStringLiteral("About..."));
    subItems->Remove(first);
    EXPECT_EQ(host.addInMenu(), (QStringList{addInMenu + u'>', QStringLiteral("About...")}));
}

TEST_F(IdeRoundTrip, GivesEveryObjectResultAsAProxyOfItsInterface)
{
    const auto menu = ide->AddInMenu();
    const auto items = menu->GetMenuItems();
    const auto sub = items->AddMenu(addInMenu);
    const auto subItems = sub->GetMenuItems();
    const auto line = subItems->Add(QStringLiteral("About..."));
    const auto project = ide->ActiveProject();
    const auto form = project->GetActiveForm();
    const auto selection = project->GetSelectedComponents();
    const auto component = selection->Item(0);
    const std::pair<ObjectRef, const char *> results[] = {
        {menu, "VBIDE.Menu"},           {items, "VBIDE.MenuItems"},
        {sub, "VBIDE.SubMenu"},         {subItems, "VBIDE.MenuItems"},
        {line, "VBIDE.MenuLine"},       {project, "VBIDE.Project"},
        {form, "VBIDE.ActiveForm"},     {selection, "VBIDE.SelectedComponents"},
        {component, "VBIDE.Component"},
    };
    for (const auto &[object, name] : results) {
        SCOPED_TRACE(name);
        EXPECT_EQ(remoteInterface(object), QString::fromLatin1(name));
    }
}

TEST_F(IdeRoundTrip, InsertsAFileIntoTheFirstSelectedComponentAndFocusesTheForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tw1.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Sub Hello()\nEnd Sub\n");
    file.close();

    const auto project = ide->ActiveProject();
    const auto selection = project->GetSelectedComponents();
    EXPECT_EQ(selection->Count(), 1);
    selection->Item(0)->InsertFile(path);
    EXPECT_EQ(host.components[0]->insertedTexts,
              QStringList{QStringLiteral("Sub Hello()\nEnd Sub\n")});

    project->GetActiveForm()->SetFocus();
    EXPECT_EQ(host.focusCount, 1);
    EXPECT_EQ(host.log,
              (QStringList{QStringLiteral("InsertFile Module1"), QStringLiteral("SetFocus")}));
}

struct Failing
{
    const char *operation;
    std::function<void(vbide::Application &ide)> run;
};

// The host's errors reach the add-in with their number and description.
TEST(IdeRoundTripErrors, PassesTheHostsErrorsThrough)
{
    const auto newLine = [](vbide::Application &ide) {
        return ide.AddInMenu()
            ->GetMenuItems()
            ->AddMenu(QStringLiteral("T"))
            ->GetMenuItems()
            ->Add(QStringLiteral("L"));
    };
    const Failing cases[] = {
        {"AddInMenu", [](vbide::Application &ide) { ide.AddInMenu(); }},
        {"AddMenu",
         [](vbide::Application &ide) {
             ide.AddInMenu()->GetMenuItems()->AddMenu(QStringLiteral("T"));
         }},
        {"Add", [&](vbide::Application &ide) { newLine(ide); }},
        {"ConnectEvents",
         [&](vbide::Application &ide) {
             newLine(ide)->ConnectEvents(std::make_shared<fake::MenuEventSink>());
         }},
        {"DisconnectEvents", [&](vbide::Application &ide) { newLine(ide)->DisconnectEvents(101); }},
        {"Remove",
         [](vbide::Application &ide) {
             const auto items = ide.AddInMenu()->GetMenuItems();
             items->Remove(items->AddMenu(QStringLiteral("T")));
         }},
        {"ActiveProject", [](vbide::Application &ide) { ide.ActiveProject(); }},
        {"SetFocus",
         [](vbide::Application &ide) { ide.ActiveProject()->GetActiveForm()->SetFocus(); }},
        {"SelectedComponents",
         [](vbide::Application &ide) { ide.ActiveProject()->GetSelectedComponents(); }},
        {"InsertFile",
         [](vbide::Application &ide) {
             ide.ActiveProject()->GetSelectedComponents()->Item(0)->InsertFile(
                 QStringLiteral("/nonexistent/tw1.txt"));
         }},
    };
    for (const Failing &c : cases) {
        SCOPED_TRACE(c.operation);
        RecordingHost failingHost;
        failingHost.failing = {QString::fromLatin1(c.operation)};
        const auto error = errorOf([&] { c.run(*across(failingHost.application())); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::InvalidCall);
        EXPECT_EQ(error->description(), QStringLiteral("The IDE refused the operation ") +
                                            QString::fromLatin1(c.operation));
    }
}

TEST_F(IdeRoundTrip, PassesTheHostsOwnErrorsThrough)
{
    const auto selection = ide->ActiveProject()->GetSelectedComponents();
    EXPECT_EQ(errorNumberOf([&] { selection->Item(1); }), Err::SubscriptOutOfRange);
    const auto error =
        errorOf([&] { selection->Item(0)->InsertFile(QStringLiteral("/nonexistent/tw1.txt")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), Err::FileNotFound);
    EXPECT_EQ(error->description(), QStringLiteral("File not found: /nonexistent/tw1.txt"));
}

// A click that fails on the add-in's side fails in the host with the add-in's error.
TEST_F(IdeRoundTrip, PassesTheHandlersErrorsBackToTheHost)
{
    const auto line = ide->AddInMenu()->GetMenuItems()->AddMenu(addInMenu)->GetMenuItems()->Add(
        QStringLiteral("Options..."));
    const auto handler = std::make_shared<fake::MenuEventSink>();
    handler->error = PlatformError(Err::PathNotFound, QStringLiteral("Path not found: /srv/lib/"));
    line->ConnectEvents(handler);
    const auto error = errorOf([&] { host.click(addInMenu, QStringLiteral("Options...")); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), Err::PathNotFound);
    EXPECT_EQ(error->description(), QStringLiteral("Path not found: /srv/lib/"));
    EXPECT_EQ(handler->clicks, 1);
}

// A proxy over an object of another interface calls members it does not have.
TEST(IdeRoundTripFaults, AMemberTheRemoteObjectLacksIsError438)
{
    RecordingHost host;
    const auto project = vbide::dispatchFor(host.application()->ActiveProject());
    const auto asMenu = std::dynamic_pointer_cast<vbide::Menu>(
        vbide::proxyFor(QStringLiteral("VBIDE.Menu"), std::make_shared<LoopbackLink>(project)));
    ASSERT_NE(asMenu, nullptr);
    EXPECT_EQ(errorNumberOf([&] { asMenu->GetMenuItems(); }), Err::ObjectDoesNotSupport);
}

// Every object result that the host leaves empty reaches the add-in as nullptr.
TEST(IdeRoundTripNothing, ObjectResultsThatAreNothingArriveAsNullptr)
{
    const auto app = std::make_shared<fake::Application>();
    const auto menu = std::make_shared<fake::Menu>();
    const auto items = std::make_shared<fake::MenuItems>();
    const auto sub = std::make_shared<fake::SubMenu>();
    const auto project = std::make_shared<fake::Project>();
    const auto selection = std::make_shared<fake::SelectedComponents>();
    selection->count = 1;
    const std::pair<const char *, std::function<ObjectRef()>> cases[] = {
        {"AddInMenu", [&] { return across<vbide::Application>(app)->AddInMenu(); }},
        {"ActiveProject", [&] { return across<vbide::Application>(app)->ActiveProject(); }},
        {"Menu.MenuItems", [&] { return across<vbide::Menu>(menu)->GetMenuItems(); }},
        {"AddMenu", [&] { return across<vbide::MenuItems>(items)->AddMenu(QStringLiteral("T")); }},
        {"Add", [&] { return across<vbide::MenuItems>(items)->Add(QStringLiteral("L")); }},
        {"SubMenu.MenuItems", [&] { return across<vbide::SubMenu>(sub)->GetMenuItems(); }},
        {"ActiveForm", [&] { return across<vbide::Project>(project)->GetActiveForm(); }},
        {"SelectedComponents",
         [&] { return across<vbide::Project>(project)->GetSelectedComponents(); }},
        {"Item", [&] { return across<vbide::SelectedComponents>(selection)->Item(0); }},
    };
    for (const auto &[name, run] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(), nullptr);
    }
}

// Removing Nothing reaches the host as Nothing, for the host to refuse.
TEST(IdeRoundTripNothing, ANothingArgumentArrivesAsNothing)
{
    const auto items = std::make_shared<fake::MenuItems>();
    across<vbide::MenuItems>(items)->Remove(nullptr);
    ASSERT_EQ(items->removed.size(), 1u);
    EXPECT_EQ(items->removed[0], nullptr);
}

} // namespace
