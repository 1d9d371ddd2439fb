#pragma once

#include "platform/runtime/Object.h"

#include <QString>

#include <cstdint>
#include <memory>

// The IDE's extensibility object model, as far as the add-in uses it. The add-in reaches the IDE
// only through these interfaces; the IDE host and the recording test host implement them. Every
// operation may raise tw::PlatformError.
namespace tw::vbide {

// What a menu line calls after a click: the object given to ConnectEvents.
class MenuEventSink : public Object
{
public:
    virtual void AfterClick() = 0;
};

class MenuItems;

class MenuItem : public Object
{
public:
    virtual QString Caption() const = 0;
};

// A menu line of a submenu.
class MenuLine : public MenuItem
{
public:
    // From now on a click on the line calls handler->AfterClick(); returns the connection number.
    virtual std::int32_t ConnectEvents(std::shared_ptr<MenuEventSink> handler) = 0;
    virtual void DisconnectEvents(std::int32_t cookie) = 0;
};

class SubMenu : public MenuItem
{
public:
    virtual std::shared_ptr<MenuItems> GetMenuItems() = 0;
};

// The item collection of a menu.
class MenuItems : public Object
{
public:
    virtual std::shared_ptr<SubMenu> AddMenu(const QString &caption) = 0; // appended at the end
    virtual std::shared_ptr<MenuLine> Add(const QString &caption) = 0;    // appended at the end
    virtual void Remove(const std::shared_ptr<MenuItem> &item) = 0;
};

class Menu : public Object
{
public:
    virtual std::shared_ptr<MenuItems> GetMenuItems() = 0;
};

class Component : public Object
{
public:
    // Inserts the text of the file into the component's code, after its declarations.
    virtual void InsertFile(const QString &fileName) = 0;
};

class SelectedComponents : public Object
{
public:
    virtual std::int32_t Count() const = 0;
    virtual std::shared_ptr<Component> Item(std::int32_t index) = 0; // 0 is the first selected
};

// The active form: the window whose code is being edited.
class ActiveForm : public Object
{
public:
    virtual void SetFocus() = 0;
};

class Project : public Object
{
public:
    virtual std::shared_ptr<ActiveForm> GetActiveForm() = 0;
    virtual std::shared_ptr<SelectedComponents> GetSelectedComponents() = 0;
};

// The IDE's application object, handed to ConnectAddIn.
class Application : public Object
{
public:
    virtual std::shared_ptr<Menu> AddInMenu() = 0;
    virtual std::shared_ptr<Project> ActiveProject() = 0;
};

} // namespace tw::vbide
