#include "platform/ide/remote/IdeTypeLibrary.h"

#include "IdeFakes.h"
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "platform/ide/remote/IdeDispatch.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

MemberInfo get(const char *name, const char *type)
{
    return {QString::fromLatin1(name), InvokeKind::PropertyGet, QString::fromLatin1(type), {}};
}

MemberInfo method(const char *name, std::vector<ParameterInfo> parameters = {},
                  const char *type = "")
{
    return {QString::fromLatin1(name), InvokeKind::Method, QString::fromLatin1(type),
            std::move(parameters)};
}

ParameterInfo parameter(const char *name, const char *type)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type)};
}

// The IDE's interfaces as the add-in and the host call them, written out once more by hand.
std::vector<InterfaceInfo> expectedLibrary()
{
    return {
        {QStringLiteral("VBIDE.Application"),
         {get("AddInMenu", "VBIDE.Menu"), get("ActiveProject", "VBIDE.Project")}},
        {QStringLiteral("VBIDE.Menu"), {get("MenuItems", "VBIDE.MenuItems")}},
        {QStringLiteral("VBIDE.MenuItems"),
         {method("AddMenu", {parameter("Caption", "String")}, "VBIDE.SubMenu"),
          method("Add", {parameter("Caption", "String")}, "VBIDE.MenuLine"),
          method("Remove", {parameter("Item", "VBIDE.MenuItem")})}},
        {QStringLiteral("VBIDE.SubMenu"),
         {get("Caption", "String"), get("MenuItems", "VBIDE.MenuItems")}},
        {QStringLiteral("VBIDE.MenuLine"),
         {get("Caption", "String"),
          method("ConnectEvents", {parameter("Handler", "VBIDE.MenuEventSink")}, "Long"),
          method("DisconnectEvents", {parameter("Cookie", "Long")})}},
        {QStringLiteral("VBIDE.MenuEventSink"), {method("AfterClick")}},
        {QStringLiteral("VBIDE.Project"),
         {get("ActiveForm", "VBIDE.ActiveForm"),
          get("SelectedComponents", "VBIDE.SelectedComponents")}},
        {QStringLiteral("VBIDE.SelectedComponents"),
         {get("Count", "Long"), method("Item", {parameter("Index", "Long")}, "VBIDE.Component")}},
        {QStringLiteral("VBIDE.Component"),
         {method("InsertFile", {parameter("FileName", "String")})}},
        {QStringLiteral("VBIDE.ActiveForm"), {method("SetFocus")}},
        {QStringLiteral("VBIDE.MenuItem"), {get("Caption", "String")}},
    };
}

TEST(IdeTypeLibrary, DeclaresEveryInterfaceWithItsSlotsInOrder)
{
    const std::vector<InterfaceInfo> expected = expectedLibrary();
    const std::vector<InterfaceInfo> &library = vbide::ideTypeLibrary();
    ASSERT_EQ(library.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(library[i].name, expected[i].name);
        EXPECT_TRUE(library[i].members == expected[i].members);
    }
}

TEST(IdeTypeLibrary, FindsAnInterfaceByItsExactName)
{
    ASSERT_NE(vbide::ideInterface(u"VBIDE.MenuLine"), nullptr);
    EXPECT_EQ(vbide::ideInterface(u"VBIDE.MenuLine")->name, QStringLiteral("VBIDE.MenuLine"));
    EXPECT_EQ(vbide::ideInterface(u"vbide.menuline"), nullptr);
    EXPECT_EQ(vbide::ideInterface(u"VBIDE.Window"), nullptr);
}

// Every interface goes out as introspection XML and reads back the same.
TEST(IdeTypeLibrary, GoesOnTheBusAsIntrospectionXml)
{
    for (const InterfaceInfo &info : vbide::ideTypeLibrary()) {
        SCOPED_TRACE(info.name.toStdString());
        EXPECT_NO_THROW(interfaceXml(info));
    }
    EXPECT_TRUE(parseIntrospectionXml(introspectionXml(vbide::ideTypeLibrary())) ==
                vbide::ideTypeLibrary());
}

// What an exposed object publishes and what it answers to are the library's slots, in order.
TEST(IdeTypeLibrary, IsWhatEveryExposedObjectPublishes)
{
    for (const auto &[name, object] : test::fake::oneOfEach()) {
        SCOPED_TRACE(name.toStdString());
        const auto exposed = vbide::dispatchFor(object);
        ASSERT_NE(exposed, nullptr);
        EXPECT_EQ(exposed->interfaceName(), name);
        const InterfaceInfo *info = vbide::ideInterface(name);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(exposed->memberInfo() == info->members);
        QStringList names;
        for (const MemberInfo &member : info->members)
            names.append(member.name);
        EXPECT_EQ(exposed->memberNames(), names);
    }
}

} // namespace
