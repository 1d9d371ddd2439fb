/*
 * Checks how a call by member name, kind and Variant arguments becomes a typed call on an IDE
 * object, and how the result or error comes back. The tests go through invoke, or its short forms
 * get and call, which ask dispatchFor for the exposed object anew on each call. Behind it stand
 * the fakes: a test puts a result into one, calls a member by name and then reads what the fake
 * recorded. Refused calls are checked by error number and, in most tables, by the fake having
 * recorded nothing.
 */
#include "platform/ide/remote/IdeDispatch.h"

#include "IdeFakes.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace tw;
using namespace tw::test;

namespace {

using Args = std::vector<Variant>;

// Throws std::logic_error when the object cannot be exposed, which keeps a broken test setup apart
// from the PlatformError numbers the tests look for. The arguments are taken by value, so the
// exposed object works on this function's own list and the caller's stays as it was.
Variant invoke(const ObjectRef &object, const QString &member, InvokeKind kind, Args args = {})
{
    const auto exposed = vbide::dispatchFor(object);
    if (!exposed)
        throw std::logic_error("not exposed");
    return exposed->invoke(member, kind, args);
}

Variant get(const ObjectRef &object, const char *member)
{
    return invoke(object, QString::fromLatin1(member), InvokeKind::PropertyGet);
}

// Calls a member as a method. The kind is part of the lookup, so a property has to go through get
// instead.
Variant call(const ObjectRef &object, const char *member, Args args = {})
{
    return invoke(object, QString::fromLatin1(member), InvokeKind::Method, std::move(args));
}

// A valid object that implements no interface of the IDE, so a refusal can only be due to its type
// and not to a null pointer.
struct NotOfTheIde final : Object
{
};

TEST(IdeDispatch, ExposesNothingButObjectsOfTheIde)
{
    EXPECT_EQ(vbide::dispatchFor(nullptr), nullptr);
    EXPECT_EQ(vbide::dispatchFor(std::make_shared<NotOfTheIde>()), nullptr);
}

TEST(IdeDispatch, WrapsTheObjectItExposes)
{
    // Runs over one fake of each interface, so an interface that dispatchFor does not know shows
    // up here under its name.
    for (const auto &[name, object] : fake::oneOfEach()) {
        SCOPED_TRACE(name.toStdString());
        const auto exposed =
            std::dynamic_pointer_cast<vbide::IdeDispatch>(vbide::dispatchFor(object));
        ASSERT_NE(exposed, nullptr);
        // Compares pointers: the wrapper must hold the very object it was given, not a copy.
        EXPECT_EQ(exposed->wrapped(), object);
    }
}

// An object result of each member, and whether it came back as the IDE object itself.
struct ObjectResult
{
    const char *name;
    // Sets up a fake whose member gives `result` and calls the member on it through dispatch.
    std::function<Variant(const ObjectRef &result)> run;
    // An object of the type the member declares. It is also the value the result is compared with.
    ObjectRef result;
};

// One row for each member that gives an object. Every run casts the given object to the interface
// its fake holds, and since a cast of null stays null, the same rows serve the test with an object
// and the test with none. The names passed to get and call are the dispatch names: "MenuItems"
// reaches the C++ method GetMenuItems.
std::vector<ObjectResult> objectResults()
{
    return {
        {"Application.AddInMenu",
         [](const ObjectRef &r) {
             auto app = std::make_shared<fake::Application>();
             app->menu = std::dynamic_pointer_cast<vbide::Menu>(r);
             return get(app, "AddInMenu");
         },
         std::make_shared<fake::Menu>()},
        {"Application.ActiveProject",
         [](const ObjectRef &r) {
             auto app = std::make_shared<fake::Application>();
             app->project = std::dynamic_pointer_cast<vbide::Project>(r);
             return get(app, "ActiveProject");
         },
         std::make_shared<fake::Project>()},
        {"Menu.MenuItems",
         [](const ObjectRef &r) {
             auto menu = std::make_shared<fake::Menu>();
             menu->items = std::dynamic_pointer_cast<vbide::MenuItems>(r);
             return get(menu, "MenuItems");
         },
         std::make_shared<fake::MenuItems>()},
        {"MenuItems.AddMenu",
         [](const ObjectRef &r) {
             auto items = std::make_shared<fake::MenuItems>();
             items->subMenu = std::dynamic_pointer_cast<vbide::SubMenu>(r);
             // The caption only satisfies the argument count; the fake gives the same submenu
             // whatever the caption is.
             return call(items, "AddMenu", {QStringLiteral("Tools")});
         },
         std::make_shared<fake::SubMenu>()},
        {"MenuItems.Add",
         [](const ObjectRef &r) {
             auto items = std::make_shared<fake::MenuItems>();
             items->line = std::dynamic_pointer_cast<vbide::MenuLine>(r);
             return call(items, "Add", {QStringLiteral("About...")});
         },
         std::make_shared<fake::MenuLine>()},
        {"SubMenu.MenuItems",
         [](const ObjectRef &r) {
             auto sub = std::make_shared<fake::SubMenu>();
             sub->items = std::dynamic_pointer_cast<vbide::MenuItems>(r);
             return get(sub, "MenuItems");
         },
         std::make_shared<fake::MenuItems>()},
        {"Project.ActiveForm",
         [](const ObjectRef &r) {
             auto project = std::make_shared<fake::Project>();
             project->form = std::dynamic_pointer_cast<vbide::ActiveForm>(r);
             return get(project, "ActiveForm");
         },
         std::make_shared<fake::ActiveForm>()},
        {"Project.SelectedComponents",
         [](const ObjectRef &r) {
             auto project = std::make_shared<fake::Project>();
             project->selection = std::dynamic_pointer_cast<vbide::SelectedComponents>(r);
             return get(project, "SelectedComponents");
         },
         std::make_shared<fake::SelectedComponents>()},
        {"SelectedComponents.Item",
         [](const ObjectRef &r) {
             auto selection = std::make_shared<fake::SelectedComponents>();
             selection->component = std::dynamic_pointer_cast<vbide::Component>(r);
             // The index is needed for the call to be accepted, but the fake's answer does not
             // depend on it.
             return call(selection, "Item", {std::int32_t(0)});
         },
         std::make_shared<fake::Component>()},
    };
}

// Exposing what crosses is left to whoever carries the call.
TEST(IdeDispatch, GivesObjectResultsAsTheIdeObjectsThemselves)
{
    for (const ObjectResult &c : objectResults()) {
        SCOPED_TRACE(c.name);
        const Variant result = c.run(c.result);
        ASSERT_TRUE(result.isObject());
        // The same pointer must come back. A dispatch wrapper around the object would fail here.
        EXPECT_EQ(result.toObject(), c.result);
    }
}

TEST(IdeDispatch, GivesNothingForAnObjectResultThatIsNone)
{
    for (const ObjectResult &c : objectResults()) {
        SCOPED_TRACE(c.name);
        const Variant result = c.run(nullptr);
        // A null result is still an object Variant, one that holds no object. It must not turn
        // into Empty, which is a different type to the caller.
        ASSERT_TRUE(result.isObject());
        EXPECT_EQ(result.toObject(), nullptr);
    }
}

TEST(IdeDispatch, HandsObjectArgumentsOnAsTheyArrive)
{
    auto items = std::make_shared<fake::MenuItems>();
    auto sub = std::make_shared<fake::SubMenu>(QStringLiteral("Tarrowind Snipvault"));
    // Remove gives no result, which the caller sees as Empty. The submenu is accepted because it
    // is also a menu item, the type Remove takes.
    EXPECT_TRUE(call(items, "Remove", {ObjectRef(sub)}).isEmpty());
    ASSERT_EQ(items->removed.size(), 1u);
    EXPECT_EQ(items->removed[0], sub);

    auto line = std::make_shared<fake::MenuLine>();
    // Differs from the fake's default of 0, so the 7 below can only have come through
    // ConnectEvents.
    line->cookie = 7;
    auto sink = std::make_shared<fake::MenuEventSink>();
    const Variant cookie = call(line, "ConnectEvents", {ObjectRef(sink)});
    // The type is checked apart from the value, because toLong alone would not show that the
    // cookie arrived as a Long.
    EXPECT_EQ(cookie.type(), Variant::Type::Long);
    EXPECT_EQ(cookie.toLong(), 7);
    ASSERT_EQ(line->handlers.size(), 1u);
    EXPECT_EQ(line->handlers[0], sink);
}

TEST(IdeDispatch, RefusesAnArgumentThatIsNoObjectOfTheDeclaredInterface)
{
    auto items = std::make_shared<fake::MenuItems>();
    EXPECT_EQ(errorNumberOf([&] { call(items, "Remove", {QStringLiteral("Tools")}); }),
              Err::TypeMismatch);
    // The collection is an object of the IDE but no menu item, so being exposable is not enough:
    // the argument must have the interface the member declares.
    EXPECT_EQ(errorNumberOf([&] { call(items, "Remove", {ObjectRef(items)}); }), Err::TypeMismatch);
    auto line = std::make_shared<fake::MenuLine>();
    EXPECT_EQ(errorNumberOf([&] {
                  call(line, "ConnectEvents", {ObjectRef(std::make_shared<fake::Menu>())});
              }),
              Err::TypeMismatch);
    // The refusal has to come before the object is called, so neither fake may have recorded
    // anything.
    EXPECT_TRUE(items->removed.empty());
    EXPECT_TRUE(line->handlers.empty());
}

TEST(IdeDispatch, GivesEveryValueResultInItsDeclaredType)
{
    auto sub = std::make_shared<fake::SubMenu>(QStringLiteral("Tarrowind Snipvault"));
    auto line = std::make_shared<fake::MenuLine>(QStringLiteral("Insert Code..."));
    auto item = std::make_shared<fake::MenuItem>(QStringLiteral("Visual Data Manager..."));
    auto selection = std::make_shared<fake::SelectedComponents>();
    // Set away from the default of 0, so that a result that was never filled in would be noticed.
    selection->count = 3;
    EXPECT_EQ(get(sub, "Caption"), Variant(QStringLiteral("Tarrowind Snipvault")));
    EXPECT_EQ(get(line, "Caption"), Variant(QStringLiteral("Insert Code...")));
    EXPECT_EQ(get(item, "Caption"), Variant(QStringLiteral("Visual Data Manager...")));
    // The expected Variant is built from a 32-bit integer, the type that Count declares.
    EXPECT_EQ(get(selection, "Count"), Variant(std::int32_t(3)));
}

TEST(IdeDispatch, PassesValueArgumentsConverted)
{
    auto items = std::make_shared<fake::MenuItems>();
    call(items, "AddMenu", {QStringLiteral("Tarrowind Snipvault")});
    // A number passed where a String is declared arrives as its text, so the Long 42 becomes the
    // caption "42".
    call(items, "Add", {std::int32_t(42)});
    EXPECT_EQ(items->captions, (QStringList{QStringLiteral("Tarrowind Snipvault"), "42"}));

    auto line = std::make_shared<fake::MenuLine>();
    // The cookie is declared as a Long: the Integer 101 is widened and the text "102" is read as a
    // number, so both arrive as 32-bit values.
    call(line, "DisconnectEvents", {std::int16_t(101)});
    call(line, "DisconnectEvents", {QStringLiteral("102")});
    EXPECT_EQ(line->disconnected, (std::vector<std::int32_t>{101, 102}));

    auto component = std::make_shared<fake::Component>();
    call(component, "InsertFile", {QStringLiteral("/tmp/tw1.txt")});
    EXPECT_EQ(component->fileNames, QStringList{QStringLiteral("/tmp/tw1.txt")});

    auto form = std::make_shared<fake::ActiveForm>();
    // Members without arguments or result are checked by the counter that the fake raises.
    call(form, "SetFocus");
    EXPECT_EQ(form->focusCount, 1);
    auto sink = std::make_shared<fake::MenuEventSink>();
    call(sink, "AfterClick");
    EXPECT_EQ(sink->clicks, 1);
}

// One index value passed to Item, with either the Long that must arrive or the error that must be
// raised.
struct IndexCase
{
    const char *name;
    Variant index;
    std::int32_t expected; // the index that arrives, when `error` is 0
    // Error number, or 0 when the conversion succeeds. When it is set, `expected` is not looked
    // at.
    int error;
};

// Item's index converts as the runtime converts to Long.
TEST(IdeDispatch, ConvertsTheIndexOfItemAsTheRuntimeDoes)
{
    // Halves go to the even neighbour, so 2.5 and 1.5 both give 2. True is -1, blanks around a
    // number are ignored and Empty counts as 0. 3e9 is above the largest Long, 2147483647, and
    // overflows instead of wrapping round.
    const IndexCase cases[] = {
        {"Integer", Variant(std::int16_t(2)), 2, 0},
        {"Long", Variant(std::int32_t(1)), 1, 0},
        {"Double below half", Variant(0.4), 0, 0},
        {"Double half to even down", Variant(2.5), 2, 0},
        {"Double half to even up", Variant(1.5), 2, 0},
        {"Boolean", Variant(true), -1, 0},
        {"numeric String", Variant(QStringLiteral(" 1 ")), 1, 0},
        {"Empty", Variant(), 0, 0},
        {"Null", Variant::null(), 0, Err::InvalidUseOfNull},
        {"text", Variant(QStringLiteral("first")), 0, Err::TypeMismatch},
        {"beyond Long", Variant(3e9), 0, Err::Overflow},
        {"object", Variant(ObjectRef(std::make_shared<fake::Component>())), 0, Err::TypeMismatch},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case, so its list holds the index of this case alone.
        auto selection = std::make_shared<fake::SelectedComponents>();
        if (c.error) {
            EXPECT_EQ(errorNumberOf([&] { call(selection, "Item", {c.index}); }), c.error);
            // The conversion fails before Item is reached, so no index may have been recorded.
            EXPECT_TRUE(selection->indexes.empty());
        } else {
            call(selection, "Item", {c.index});
            EXPECT_EQ(selection->indexes, std::vector<std::int32_t>{c.expected});
        }
    }
}

TEST(IdeDispatch, FindsMembersWithoutRegardToCase)
{
    auto selection = std::make_shared<fake::SelectedComponents>();
    selection->count = 2;
    // Neither the first letter nor the rest matches the declared "Count", so the whole name has to
    // be compared without case.
    EXPECT_EQ(get(selection, "cOUNT"), Variant(std::int32_t(2)));
}

// A call that must be refused, with the error number that tells the caller why.
struct CallFault
{
    const char *name;
    ObjectRef object;
    const char *member;
    InvokeKind kind;
    Args args;
    int error;
};

TEST(IdeDispatch, RefusesUnknownMembersAndWrongArgumentCounts)
{
    // The fakes are shared by all the rows, so the checks after the loop cover every refused call
    // at once.
    const auto app = std::make_shared<fake::Application>();
    const auto items = std::make_shared<fake::MenuItems>();
    const auto line = std::make_shared<fake::MenuLine>();
    const auto sub = std::make_shared<fake::SubMenu>();
    const auto selection = std::make_shared<fake::SelectedComponents>();
    const auto sink = std::make_shared<fake::MenuEventSink>();
    const Variant text(QStringLiteral("x"));
    // Name and kind are matched together, so a known member called in the wrong way gives the same
    // error as an unknown one. Once the member is found, too few arguments give
    // ArgumentNotOptional and too many give WrongArgumentCount. An argument passed as missing
    // counts as not given.
    const CallFault cases[] = {
        {"unknown member", app, "Quit", InvokeKind::Method, {}, Err::ObjectDoesNotSupport},
        {"a get called as a method",
         app,
         "AddInMenu",
         InvokeKind::Method,
         {},
         Err::ObjectDoesNotSupport},
        {"a method read as a property",
         items,
         "Add",
         InvokeKind::PropertyGet,
         {text},
         Err::ObjectDoesNotSupport},
        {"a read-only property assigned",
         sub,
         "Caption",
         InvokeKind::PropertyLet,
         {text},
         Err::ObjectDoesNotSupport},
        {"another interface's member",
         line,
         "MenuItems",
         InvokeKind::PropertyGet,
         {},
         Err::ObjectDoesNotSupport},
        {"AddMenu without caption",
         items,
         "AddMenu",
         InvokeKind::Method,
         {},
         Err::ArgumentNotOptional},
        {"AddMenu with a missing caption",
         items,
         "AddMenu",
         InvokeKind::Method,
         {Variant::missing()},
         Err::ArgumentNotOptional},
        {"Add with two captions",
         items,
         "Add",
         InvokeKind::Method,
         {text, text},
         Err::WrongArgumentCount},
        {"Remove without item", items, "Remove", InvokeKind::Method, {}, Err::ArgumentNotOptional},
        {"ConnectEvents without handler",
         line,
         "ConnectEvents",
         InvokeKind::Method,
         {},
         Err::ArgumentNotOptional},
        {"DisconnectEvents with two cookies",
         line,
         "DisconnectEvents",
         InvokeKind::Method,
         {std::int32_t(1), std::int32_t(2)},
         Err::WrongArgumentCount},
        {"Count with an index",
         selection,
         "Count",
         InvokeKind::PropertyGet,
         {std::int32_t(0)},
         Err::WrongArgumentCount},
        {"Item without index", selection, "Item", InvokeKind::Method, {}, Err::ArgumentNotOptional},
        {"AfterClick with an argument",
         sink,
         "AfterClick",
         InvokeKind::Method,
         {text},
         Err::WrongArgumentCount},
    };
    for (const CallFault &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            errorNumberOf([&] { invoke(c.object, QString::fromLatin1(c.member), c.kind, c.args); }),
            c.error);
    }
    // None of the refused calls may have reached its object, not even those with one argument too
    // many.
    EXPECT_TRUE(items->captions.empty());
    EXPECT_TRUE(items->removed.empty());
    EXPECT_TRUE(line->handlers.empty());
    EXPECT_TRUE(selection->indexes.empty());
    EXPECT_EQ(sink->clicks, 0);
}

TEST(IdeDispatch, PassesTheObjectsErrorsOnUnchanged)
{
    auto sink = std::make_shared<fake::MenuEventSink>();
    // The fake throws this error from AfterClick. Number and text are both checked below, since an
    // error raised anew from the number alone could lose the path in the text.
    sink->error = PlatformError(Err::FileNotFound, QStringLiteral("File not found: /tmp/tw9.txt"));
    const auto error = errorOf([&] { call(sink, "AfterClick"); });
    // Stops the test when nothing was raised, before the empty result is dereferenced.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), Err::FileNotFound);
    EXPECT_EQ(error->description(), QStringLiteral("File not found: /tmp/tw9.txt"));
}

} // namespace
