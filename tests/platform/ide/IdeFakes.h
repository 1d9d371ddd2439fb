/*
 * Stands in for the IDE's object model, so that calls to it can be tested without a running IDE. A
 * test sets the public members that serve as results before the call and reads the recorded
 * arguments, kept in call order, afterwards. The fakes do not build or link one another: a test
 * that wants a menu tree assigns the pointers itself. No input is checked, and only the event sink
 * can be made to fail.
 */
#pragma once

#include "platform/ide/VbIde.h"
#include "platform/runtime/PlatformError.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One small fake per interface of the IDE: each returns what a test puts in it (Nothing unless
// told otherwise) and keeps what it was given.
namespace tw::test::fake {

// Each getter hands out the same pointer on every call, so tests can compare results by identity.
struct Application final : vbide::Application
{
    std::shared_ptr<vbide::Menu> AddInMenu() override { return menu; }
    std::shared_ptr<vbide::Project> ActiveProject() override { return project; }
    std::shared_ptr<vbide::Menu> menu;
    std::shared_ptr<vbide::Project> project;
};

struct Menu final : vbide::Menu
{
    std::shared_ptr<vbide::MenuItems> GetMenuItems() override { return items; }
    std::shared_ptr<vbide::MenuItems> items;
};

// AddMenu and Add write to the same caption list, which shows the order across both but not which
// of them was called. Neither makes a new entry: every call returns the one object set beforehand,
// and its own caption stays unchanged.
struct MenuItems final : vbide::MenuItems
{
    std::shared_ptr<vbide::SubMenu> AddMenu(const QString &caption) override
    {
        captions.append(caption);
        return subMenu;
    }
    std::shared_ptr<vbide::MenuLine> Add(const QString &caption) override
    {
        captions.append(caption);
        return line;
    }
    // Only records the item. The captions stay, and an item that was never added is taken as well.
    void Remove(const std::shared_ptr<vbide::MenuItem> &item) override { removed.push_back(item); }
    std::shared_ptr<vbide::SubMenu> subMenu;
    std::shared_ptr<vbide::MenuLine> line;
    QStringList captions;
    std::vector<std::shared_ptr<vbide::MenuItem>> removed;
};

// Its items start as null even when a caption is given; the constructor sets the caption alone.
struct SubMenu final : vbide::SubMenu
{
    explicit SubMenu(QString c = {}) : caption(std::move(c)) {}
    QString Caption() const override { return caption; }
    std::shared_ptr<vbide::MenuItems> GetMenuItems() override { return items; }
    QString caption;
    std::shared_ptr<vbide::MenuItems> items;
};

struct MenuLine final : vbide::MenuLine
{
    explicit MenuLine(QString c = {}) : caption(std::move(c)) {}
    QString Caption() const override { return caption; }
    // Every handler gets the same cookie, so a test that needs to tell connections apart must
    // change `cookie` between the calls.
    std::int32_t ConnectEvents(std::shared_ptr<vbide::MenuEventSink> handler) override
    {
        handlers.push_back(std::move(handler));
        return cookie;
    }
    // Records the cookie but lets go of no handler: `handlers` keeps sharing ownership of the
    // sinks until the line is destroyed.
    void DisconnectEvents(std::int32_t c) override { disconnected.push_back(c); }
    QString caption;
    std::int32_t cookie = 0;
    std::vector<std::shared_ptr<vbide::MenuEventSink>> handlers;
    std::vector<std::int32_t> disconnected;
};

// A menu item that is neither submenu nor line.
struct MenuItem final : vbide::MenuItem
{
    explicit MenuItem(QString c = {}) : caption(std::move(c)) {}
    QString Caption() const override { return caption; }
    QString caption;
};

struct MenuEventSink final : vbide::MenuEventSink
{
    void AfterClick() override
    {
        // Counts before it throws, so a click that fails is counted too.
        ++clicks;
        if (error)
            throw *error;
    }
    int clicks = 0;
    std::optional<PlatformError> error;
};

struct Component final : vbide::Component
{
    void InsertFile(const QString &fileName) override { fileNames.append(fileName); }
    QStringList fileNames;
};

// Count and Item are independent of each other. With count at 0, Item still records any index,
// negative ones included, and returns the component.
struct SelectedComponents final : vbide::SelectedComponents
{
    std::int32_t Count() const override { return count; }
    std::shared_ptr<vbide::Component> Item(std::int32_t index) override
    {
        indexes.push_back(index);
        return component;
    }
    std::int32_t count = 0;
    std::shared_ptr<vbide::Component> component;
    std::vector<std::int32_t> indexes;
};

struct ActiveForm final : vbide::ActiveForm
{
    void SetFocus() override { ++focusCount; }
    int focusCount = 0;
};

// Form and selection are set separately, so a project can have either one without the other.
struct Project final : vbide::Project
{
    std::shared_ptr<vbide::ActiveForm> GetActiveForm() override { return form; }
    std::shared_ptr<vbide::SelectedComponents> GetSelectedComponents() override
    {
        return selection;
    }
    std::shared_ptr<vbide::ActiveForm> form;
    std::shared_ptr<vbide::SelectedComponents> selection;
};

// One object of each interface, under the interface's name in the type library.
inline std::vector<std::pair<QString, ObjectRef>> oneOfEach()
{
    // Makes new objects on every call, with empty captions and null results. The dispatch test
    // walks this list, so an interface without a row here is not covered there.
    return {
        {QStringLiteral("VBIDE.Application"), std::make_shared<Application>()},
        {QStringLiteral("VBIDE.Menu"), std::make_shared<Menu>()},
        {QStringLiteral("VBIDE.MenuItems"), std::make_shared<MenuItems>()},
        {QStringLiteral("VBIDE.SubMenu"), std::make_shared<SubMenu>()},
        {QStringLiteral("VBIDE.MenuLine"), std::make_shared<MenuLine>()},
        {QStringLiteral("VBIDE.MenuEventSink"), std::make_shared<MenuEventSink>()},
        {QStringLiteral("VBIDE.Project"), std::make_shared<Project>()},
        {QStringLiteral("VBIDE.SelectedComponents"), std::make_shared<SelectedComponents>()},
        {QStringLiteral("VBIDE.Component"), std::make_shared<Component>()},
        {QStringLiteral("VBIDE.ActiveForm"), std::make_shared<ActiveForm>()},
        {QStringLiteral("VBIDE.MenuItem"), std::make_shared<MenuItem>()},
    };
}

} // namespace tw::test::fake
