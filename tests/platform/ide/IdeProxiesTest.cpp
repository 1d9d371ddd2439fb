/*
 * Checks the proxies that let typed C++ calls on IDE interfaces go out as calls by name on a
 * dispatch object. Here proxyFor gets an interface name and a ScriptedTarget, which plays the far
 * side: it records each member, kind and argument list, then answers with a preset result or
 * raises a preset error. A test calls a method on the proxy and compares both ends: what the
 * target was asked, and what the proxy made of the answer.
 */
#include "platform/ide/remote/IdeProxies.h"

#include "IdeFakes.h"
#include "platform/ide/remote/IdeTypeLibrary.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tw;
using namespace tw::test;

namespace {

// A dispatch object that records each call and answers with `result` or raises `error`.
class ScriptedTarget final : public DispatchObject
{
public:
    // One recorded call. The arguments are a copy, so later changes to the caller's list do not
    // show here.
    struct Call
    {
        QString member;
        InvokeKind kind;
        std::vector<Variant> args;
    };

    // The list can stay empty because invoke below takes any name without looking it up.
    QStringList memberNames() const override { return {}; }
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override
    {
        // Recorded before a possible throw, so a failed call can be seen as well.
        calls.push_back({member, kind, args});
        if (error)
            throw *error;
        return result;
    }

    std::vector<Call> calls;
    // Starts as Empty, which suits members without a result. A member that gives an object needs
    // an object Variant here, if need be one that holds null.
    Variant result;
    // While it is set, every call raises a copy of it and `result` is ignored.
    std::optional<PlatformError> error;
};

// Makes a proxy and casts it to the interface the test wants to call. An unknown name gives null
// from proxyFor, and a null or wrong object gives null from the cast, so the one check covers both
// and the callers can use the result at once.
template <typename T>
std::shared_ptr<T> proxy(const char *interfaceName, std::shared_ptr<DispatchObject> target)
{
    const ObjectRef object = vbide::proxyFor(QString::fromLatin1(interfaceName), std::move(target));
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        throw std::logic_error("no proxy of that interface");
    return typed;
}

// Null is of no interface: the cast of a null pointer gives null, and the answer is false.
template <typename T> bool isA(const ObjectRef &object)
{
    return dynamic_cast<const T *>(object.get()) != nullptr;
}

TEST(IdeProxies, GivesATypedProxyForEveryInterfaceThatNamesItsTarget)
{
    using Is = bool (*)(const ObjectRef &);
    // Each entry is a separate instance of isA. All of them have the same signature, so one table
    // of plain function pointers can hold the checks for different interfaces.
    const std::pair<const char *, Is> cases[] = {
        {"VBIDE.Application", isA<vbide::Application>},
        {"VBIDE.Menu", isA<vbide::Menu>},
        {"VBIDE.MenuItems", isA<vbide::MenuItems>},
        {"VBIDE.SubMenu", isA<vbide::SubMenu>},
        {"VBIDE.MenuLine", isA<vbide::MenuLine>},
        {"VBIDE.MenuEventSink", isA<vbide::MenuEventSink>},
        {"VBIDE.Project", isA<vbide::Project>},
        {"VBIDE.SelectedComponents", isA<vbide::SelectedComponents>},
        {"VBIDE.Component", isA<vbide::Component>},
        {"VBIDE.ActiveForm", isA<vbide::ActiveForm>},
        {"VBIDE.MenuItem", isA<vbide::MenuItem>},
    };
    // Ties the table to the type library: an interface added there fails this line until it has a
    // row here.
    ASSERT_EQ(std::size(cases), vbide::ideTypeLibrary().size());
    for (const auto &[name, is] : cases) {
        SCOPED_TRACE(name);
        const auto target = std::make_shared<ScriptedTarget>();
        const ObjectRef object = vbide::proxyFor(QString::fromLatin1(name), target);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(is(object));
        // The same object must be reachable as a DispatchProxy as well as by its IDE interface,
        // since that is the way from a proxy back to the target it stands for.
        const auto *standsFor = dynamic_cast<const DispatchProxy *>(object.get());
        ASSERT_NE(standsFor, nullptr);
        EXPECT_EQ(standsFor->target(), target);
    }
    // A line is no submenu, and a plain item neither.
    const auto target = std::make_shared<ScriptedTarget>();
    // Lines and submenus are both menu items, so a proxy with too wide a type would answer to the
    // wrong interface. Each name must give its own kind only.
    EXPECT_FALSE(isA<vbide::SubMenu>(vbide::proxyFor(QStringLiteral("VBIDE.MenuLine"), target)));
    EXPECT_FALSE(isA<vbide::MenuLine>(vbide::proxyFor(QStringLiteral("VBIDE.MenuItem"), target)));
}

TEST(IdeProxies, GivesNoProxyForAnUnknownInterfaceOrWithoutTarget)
{
    const auto target = std::make_shared<ScriptedTarget>();
    EXPECT_EQ(vbide::proxyFor(QStringLiteral("VBIDE.Window"), target), nullptr);
    // Interface names are matched with regard to case, unlike the member names of a dispatch call.
    EXPECT_EQ(vbide::proxyFor(QStringLiteral("vbide.application"), target), nullptr);
    EXPECT_EQ(vbide::proxyFor(QString(), target), nullptr);
    // The name is known here, so the null result is due to the lack of a target alone.
    EXPECT_EQ(vbide::proxyFor(QStringLiteral("VBIDE.Application"), nullptr), nullptr);
}

// One proxy method to run, the answer its target gives, and the member, kind and arguments that
// must reach the target.
struct ProxyCall
{
    const char *name;
    const char *interfaceName;
    Variant result; // what the target answers
    // Takes the proxy as a plain object and casts it itself, so rows for different interfaces fit
    // in one table.
    std::function<void(const ObjectRef &proxy)> run;
    QString member;
    InvokeKind kind;
    std::vector<Variant> args;
};

// An object Variant that holds no object. It is not the same as Empty: a member that gives an
// object returns null for this one but raises TypeMismatch for Empty.
Variant nothing()
{
    return Variant(ObjectRef());
}

// Gives null for an object of another interface, where proxy above would throw.
template <typename T> std::shared_ptr<T> as(const ObjectRef &object)
{
    return std::dynamic_pointer_cast<T>(object);
}

// Each operation calls its member by the type library's name and kind, with its arguments.
TEST(IdeProxies, CallsEveryMemberByNameAndKind)
{
    // Captured by the calls and named again in the expected arguments, so the rows check that the
    // same object arrives at the target.
    const auto sub = std::make_shared<fake::SubMenu>();
    const auto sink = std::make_shared<fake::MenuEventSink>();
    const auto G = InvokeKind::PropertyGet;
    const auto M = InvokeKind::Method;
    // Each answer has to suit the return type of its method, or the proxy would raise an error
    // before the recorded call is compared. So object members answer with nothing(), value members
    // with a String or Long, and members without a result with Empty. The member column holds the
    // dispatch name, which for GetMenuItems is "MenuItems".
    const ProxyCall cases[] = {
        {"AddInMenu",
         "VBIDE.Application",
         nothing(),
         [](const ObjectRef &p) { as<vbide::Application>(p)->AddInMenu(); },
         "AddInMenu",
         G,
         {}},
        {"ActiveProject",
         "VBIDE.Application",
         nothing(),
         [](const ObjectRef &p) { as<vbide::Application>(p)->ActiveProject(); },
         "ActiveProject",
         G,
         {}},
        {"Menu.MenuItems",
         "VBIDE.Menu",
         nothing(),
         [](const ObjectRef &p) { as<vbide::Menu>(p)->GetMenuItems(); },
         "MenuItems",
         G,
         {}},
        {"AddMenu",
         "VBIDE.MenuItems",
         nothing(),
         [](const ObjectRef &p) { as<vbide::MenuItems>(p)->AddMenu(QStringLiteral("Tools")); },
         "AddMenu",
         M,
         {QStringLiteral("Tools")}},
        {"Add",
         "VBIDE.MenuItems",
         nothing(),
         [](const ObjectRef &p) { as<vbide::MenuItems>(p)->Add(QStringLiteral("About...")); },
         "Add",
         M,
         {QStringLiteral("About...")}},
        {"Remove",
         "VBIDE.MenuItems",
         Variant(),
         [sub](const ObjectRef &p) { as<vbide::MenuItems>(p)->Remove(sub); },
         "Remove",
         M,
         {ObjectRef(sub)}},
        {"SubMenu.Caption",
         "VBIDE.SubMenu",
         QStringLiteral("Tools"),
         [](const ObjectRef &p) { as<vbide::SubMenu>(p)->Caption(); },
         "Caption",
         G,
         {}},
        {"SubMenu.MenuItems",
         "VBIDE.SubMenu",
         nothing(),
         [](const ObjectRef &p) { as<vbide::SubMenu>(p)->GetMenuItems(); },
         "MenuItems",
         G,
         {}},
        {"MenuLine.Caption",
         "VBIDE.MenuLine",
         QStringLiteral("About..."),
         [](const ObjectRef &p) { as<vbide::MenuLine>(p)->Caption(); },
         "Caption",
         G,
         {}},
        {"ConnectEvents",
         "VBIDE.MenuLine",
         std::int32_t(101),
         [sink](const ObjectRef &p) { as<vbide::MenuLine>(p)->ConnectEvents(sink); },
         "ConnectEvents",
         M,
         {ObjectRef(sink)}},
        {"DisconnectEvents",
         "VBIDE.MenuLine",
         Variant(),
         [](const ObjectRef &p) { as<vbide::MenuLine>(p)->DisconnectEvents(101); },
         "DisconnectEvents",
         M,
         {std::int32_t(101)}},
        {"AfterClick",
         "VBIDE.MenuEventSink",
         Variant(),
         [](const ObjectRef &p) { as<vbide::MenuEventSink>(p)->AfterClick(); },
         "AfterClick",
         M,
         {}},
        {"ActiveForm",
         "VBIDE.Project",
         nothing(),
         [](const ObjectRef &p) { as<vbide::Project>(p)->GetActiveForm(); },
         "ActiveForm",
         G,
         {}},
        {"SelectedComponents",
         "VBIDE.Project",
         nothing(),
         [](const ObjectRef &p) { as<vbide::Project>(p)->GetSelectedComponents(); },
         "SelectedComponents",
         G,
         {}},
        {"Count",
         "VBIDE.SelectedComponents",
         std::int32_t(1),
         [](const ObjectRef &p) { as<vbide::SelectedComponents>(p)->Count(); },
         "Count",
         G,
         {}},
        {"Item",
         "VBIDE.SelectedComponents",
         nothing(),
         [](const ObjectRef &p) { as<vbide::SelectedComponents>(p)->Item(0); },
         "Item",
         M,
         {std::int32_t(0)}},
        {"InsertFile",
         "VBIDE.Component",
         Variant(),
         [](const ObjectRef &p) {
             as<vbide::Component>(p)->InsertFile(QStringLiteral("/tmp/tw1.txt"));
         },
         "InsertFile",
         M,
         {QStringLiteral("/tmp/tw1.txt")}},
        {"SetFocus",
         "VBIDE.ActiveForm",
         Variant(),
         [](const ObjectRef &p) { as<vbide::ActiveForm>(p)->SetFocus(); },
         "SetFocus",
         M,
         {}},
        {"MenuItem.Caption",
         "VBIDE.MenuItem",
         QStringLiteral("Tools"),
         [](const ObjectRef &p) { as<vbide::MenuItem>(p)->Caption(); },
         "Caption",
         G,
         {}},
    };
    for (const ProxyCall &c : cases) {
        SCOPED_TRACE(c.name);
        // A new target for each row, so its call list starts empty.
        const auto target = std::make_shared<ScriptedTarget>();
        target->result = c.result;
        c.run(vbide::proxyFor(QString::fromLatin1(c.interfaceName), target));
        // Exactly one call per operation: a proxy may not ask its target anything beforehand. The
        // check also guards the index 0 used below.
        ASSERT_EQ(target->calls.size(), 1u);
        EXPECT_EQ(target->calls[0].member, c.member);
        EXPECT_EQ(target->calls[0].kind, c.kind);
        // Compares the number, order and values of the arguments in one go; for a member without
        // arguments both lists must be empty.
        EXPECT_TRUE(target->calls[0].args == c.args);
    }
}

TEST(IdeProxies, GivesValueResultsInTheirTypes)
{
    // One target serves all three parts. Its result is changed before each call, and each proxy
    // made for it reads the new one.
    const auto target = std::make_shared<ScriptedTarget>();
    target->result = std::int32_t(101);
    EXPECT_EQ(proxy<vbide::MenuLine>("VBIDE.MenuLine", target)
                  ->ConnectEvents(std::make_shared<fake::MenuEventSink>()),
              101);
    target->result = QStringLiteral("Insert Code...");
    EXPECT_EQ(proxy<vbide::MenuLine>("VBIDE.MenuLine", target)->Caption(),
              QStringLiteral("Insert Code..."));
    // An Integer is accepted where Count declares a Long and is widened to 32 bits.
    target->result = std::int16_t(2);
    EXPECT_EQ(proxy<vbide::SelectedComponents>("VBIDE.SelectedComponents", target)->Count(), 2);
}

// The carrier of the calls types object results; a proxy takes them as they come.
TEST(IdeProxies, GivesObjectResultsAsTheTargetTypedThem)
{
    const auto target = std::make_shared<ScriptedTarget>();
    const auto menu = std::make_shared<fake::Menu>();
    // Already an object of the right interface, so the proxy has only to cast it. The comparison
    // below is by pointer and would fail if the proxy wrapped the object again.
    target->result = ObjectRef(menu);
    EXPECT_EQ(proxy<vbide::Application>("VBIDE.Application", target)->AddInMenu(), menu);
    const auto component = std::make_shared<fake::Component>();
    target->result = ObjectRef(component);
    EXPECT_EQ(proxy<vbide::SelectedComponents>("VBIDE.SelectedComponents", target)->Item(0),
              component);
    // An object result without an object comes out as a null pointer and is not an error.
    target->result = nothing();
    EXPECT_EQ(proxy<vbide::MenuItems>("VBIDE.MenuItems", target)->Add(QStringLiteral("x")),
              nullptr);
}

TEST(IdeProxies, RaisesTypeMismatchForAnObjectResultOfAnotherKind)
{
    // Results that cannot be a menu or a menu line. The text spells an interface name to show that
    // text is not looked up as one. The submenu is a menu item like a line, yet it must not pass
    // for a line.
    const std::pair<const char *, Variant> results[] = {
        {"Empty", Variant()},
        {"Null", Variant::null()},
        {"text", Variant(QStringLiteral("VBIDE.Menu"))},
        {"number", Variant(std::int32_t(1))},
        {"an object of another interface", Variant(ObjectRef(std::make_shared<fake::Project>()))},
        {"a submenu for a line", Variant(ObjectRef(std::make_shared<fake::SubMenu>()))},
    };
    for (const auto &[name, result] : results) {
        SCOPED_TRACE(name);
        const auto target = std::make_shared<ScriptedTarget>();
        target->result = result;
        // Every result is tried on two members, a property get here and a method below, so both
        // kinds of call are held to the check.
        EXPECT_EQ(errorNumberOf(
                      [&] { proxy<vbide::Application>("VBIDE.Application", target)->AddInMenu(); }),
                  Err::TypeMismatch);
        EXPECT_EQ(errorNumberOf([&] {
                      proxy<vbide::MenuItems>("VBIDE.MenuItems", target)->Add(QStringLiteral("x"));
                  }),
                  Err::TypeMismatch);
    }
}

TEST(IdeProxies, PassesTheTargetsErrorsThroughUnchanged)
{
    const auto target = std::make_shared<ScriptedTarget>();
    // The target raises this instead of answering. Number and text are compared separately, so a
    // proxy that replaced either one would be noticed.
    target->error =
        PlatformError(Err::RemoteServerUnavailable, QStringLiteral("The IDE has gone away"));
    const auto error = errorOf([&] {
        proxy<vbide::Component>("VBIDE.Component", target)->InsertFile(QStringLiteral("a"));
    });
    // Nothing raised would leave no error to read, so the test stops here in that case.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), Err::RemoteServerUnavailable);
    EXPECT_EQ(error->description(), QStringLiteral("The IDE has gone away"));
}

} // namespace
