/*
 * Turns a dispatch object into a typed IDE object. proxyFor finds the interface name in a table
 * and makes the matching proxy class, which inherits both the IDE interface and Proxy. A typed
 * operation becomes a get or call on the shared target under a member name, and a result comes
 * back converted from its Variant to text, a Long or a typed object. The proxies keep no state
 * besides the target, so a property read twice is asked for twice.
 */
#include "platform/ide/remote/IdeProxies.h"

#include "platform/ide/VbIde.h"
#include "platform/ide/remote/IdeTypeLibrary.h"

#include <utility>

namespace tw::vbide {

namespace {

// What every proxy shares: the target and the calls to it.
class Proxy : public DispatchProxy
{
public:
    explicit Proxy(std::shared_ptr<DispatchObject> target) : m_target(std::move(target)) {}

    std::shared_ptr<DispatchObject> target() const override { return m_target; }

protected:
    Variant get(const QString &member) const { return m_target->get(member); }
    Variant call(const QString &member, std::vector<Variant> args = {}) const
    {
        return m_target->call(member, std::move(args));
    }
    // For object-valued properties only. Methods that return an object, such as AddMenu or Item,
    // hand the result of call() to objectArgument themselves, because the member must be reached
    // with its own invoke kind.
    template <typename T> std::shared_ptr<T> getObject(const QString &member) const
    {
        return objectArgument<T>(get(member));
    }

private:
    // Not null in a proxy made by proxyFor, which turns a null target away first; get and call
    // dereference it without a check.
    std::shared_ptr<DispatchObject> m_target;
};

class ApplicationProxy final : public Application, public Proxy
{
public:
    using Proxy::Proxy;
    std::shared_ptr<Menu> AddInMenu() override
    {
        return getObject<Menu>(QStringLiteral("AddInMenu"));
    }
    std::shared_ptr<Project> ActiveProject() override
    {
        return getObject<Project>(QStringLiteral("ActiveProject"));
    }
};

class MenuProxy final : public Menu, public Proxy
{
public:
    using Proxy::Proxy;
    std::shared_ptr<MenuItems> GetMenuItems() override
    {
        // The string has to be the member name in the type library, MenuItems, not the name of the
        // C++ method.
        return getObject<MenuItems>(QStringLiteral("MenuItems"));
    }
};

class MenuItemsProxy final : public MenuItems, public Proxy
{
public:
    using Proxy::Proxy;
    std::shared_ptr<SubMenu> AddMenu(const QString &caption) override
    {
        return objectArgument<SubMenu>(call(QStringLiteral("AddMenu"), {caption}));
    }
    std::shared_ptr<MenuLine> Add(const QString &caption) override
    {
        return objectArgument<MenuLine>(call(QStringLiteral("Add"), {caption}));
    }
    void Remove(const std::shared_ptr<MenuItem> &item) override
    {
        call(QStringLiteral("Remove"), {ObjectRef(item)});
    }
};

class SubMenuProxy final : public SubMenu, public Proxy
{
public:
    using Proxy::Proxy;
    QString Caption() const override { return get(QStringLiteral("Caption")).toText(); }
    std::shared_ptr<MenuItems> GetMenuItems() override
    {
        return getObject<MenuItems>(QStringLiteral("MenuItems"));
    }
};

class MenuLineProxy final : public MenuLine, public Proxy
{
public:
    using Proxy::Proxy;
    QString Caption() const override { return get(QStringLiteral("Caption")).toText(); }
    std::int32_t ConnectEvents(std::shared_ptr<MenuEventSink> handler) override
    {
        // The Long that comes back is the cookie to keep for DisconnectEvents, which has nothing
        // else to tell one connection from another.
        return call(QStringLiteral("ConnectEvents"), {ObjectRef(std::move(handler))}).toLong();
    }
    void DisconnectEvents(std::int32_t cookie) override
    {
        call(QStringLiteral("DisconnectEvents"), {cookie});
    }
};

class MenuItemProxy final : public MenuItem, public Proxy
{
public:
    using Proxy::Proxy;
    QString Caption() const override { return get(QStringLiteral("Caption")).toText(); }
};

// Serves the direction opposite to the other proxies: a process that receives a handler through
// ConnectEvents holds it as this type, and AfterClick calls back to the handler's owner.
class MenuEventSinkProxy final : public MenuEventSink, public Proxy
{
public:
    using Proxy::Proxy;
    void AfterClick() override { call(QStringLiteral("AfterClick")); }
};

class ProjectProxy final : public Project, public Proxy
{
public:
    using Proxy::Proxy;
    std::shared_ptr<ActiveForm> GetActiveForm() override
    {
        return getObject<ActiveForm>(QStringLiteral("ActiveForm"));
    }
    std::shared_ptr<SelectedComponents> GetSelectedComponents() override
    {
        return getObject<SelectedComponents>(QStringLiteral("SelectedComponents"));
    }
};

class SelectedComponentsProxy final : public SelectedComponents, public Proxy
{
public:
    using Proxy::Proxy;
    std::int32_t Count() const override { return get(QStringLiteral("Count")).toLong(); }
    std::shared_ptr<Component> Item(std::int32_t index) override
    {
        // The index goes out unchanged; its base and range are for the target to judge, and no
        // check against Count is made here.
        return objectArgument<Component>(call(QStringLiteral("Item"), {index}));
    }
};

class ComponentProxy final : public Component, public Proxy
{
public:
    using Proxy::Proxy;
    void InsertFile(const QString &fileName) override
    {
        call(QStringLiteral("InsertFile"), {fileName});
    }
};

class ActiveFormProxy final : public ActiveForm, public Proxy
{
public:
    using Proxy::Proxy;
    void SetFocus() override { call(QStringLiteral("SetFocus")); }
};

// Gives the proxy constructors one common signature, so that proxyFor can hold them as plain
// function pointers in a constexpr table.
template <typename P> ObjectRef make(std::shared_ptr<DispatchObject> target)
{
    return std::make_shared<P>(std::move(target));
}

} // namespace

ObjectRef proxyFor(const QString &interfaceName, std::shared_ptr<DispatchObject> target)
{
    namespace I = IdeInterface;
    using Make = ObjectRef (*)(std::shared_ptr<DispatchObject>);
    // An interface added to the type library needs an entry here too, otherwise its objects get no
    // proxy. The names are distinct, so the order of the entries does not matter.
    static constexpr std::pair<QStringView, Make> proxies[] = {
        {I::Application, make<ApplicationProxy>},
        {I::Menu, make<MenuProxy>},
        {I::MenuItems, make<MenuItemsProxy>},
        {I::SubMenu, make<SubMenuProxy>},
        {I::MenuLine, make<MenuLineProxy>},
        {I::MenuEventSink, make<MenuEventSinkProxy>},
        {I::Project, make<ProjectProxy>},
        {I::SelectedComponents, make<SelectedComponentsProxy>},
        {I::Component, make<ComponentProxy>},
        {I::ActiveForm, make<ActiveFormProxy>},
        {I::MenuItem, make<MenuItemProxy>},
    };
    // Tested before the lookup, so that no proxy is made that would dereference null at its first
    // call.
    if (!target)
        return nullptr;
    // The match is exact and regards case: "VBIDE.MenuLine" gives a MenuLineProxy, while
    // "MenuLine" or "vbide.menuline" runs through the table and gives nullptr.
    for (const auto &[name, makeProxy] : proxies) {
        if (name == interfaceName)
            return makeProxy(std::move(target));
    }
    return nullptr;
}

} // namespace tw::vbide
