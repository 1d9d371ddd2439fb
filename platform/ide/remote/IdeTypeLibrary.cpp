/*
 * Describes the IDE's interfaces as data, put together by small helpers for parameters,
 * properties, methods and whole interfaces. The first call of ideTypeLibrary runs build and keeps
 * the result; ideInterface searches that same table by name.
 */
#include "platform/ide/remote/IdeTypeLibrary.h"

namespace tw::vbide {

namespace {

ParameterInfo parameter(const char *name, QStringView type)
{
    return {QString::fromLatin1(name), type.toString()};
}

// The kind has to agree with how the proxies reach the member: PropertyGet here goes with their
// get(), Method with their call().
MemberInfo get(const char *name, QStringView type)
{
    return {QString::fromLatin1(name), InvokeKind::PropertyGet, type.toString(), {}};
}

// An empty `type` stands for a method without a result, such as Remove or SetFocus.
MemberInfo method(const char *name, std::vector<ParameterInfo> parameters = {},
                  QStringView type = {})
{
    return {QString::fromLatin1(name), InvokeKind::Method, type.toString(), std::move(parameters)};
}

InterfaceInfo interface(QStringView name, std::vector<MemberInfo> members)
{
    return {name.toString(), std::move(members)};
}

// The order inside each member list is the slot order, so a member inserted in the middle shifts
// the slots of those after it.
std::vector<InterfaceInfo> build()
{
    namespace I = IdeInterface;
    const QStringView stringType = u"String";
    const QStringView longType = u"Long";
    return {
        interface(I::Application, {get("AddInMenu", I::Menu), get("ActiveProject", I::Project)}),
        interface(I::Menu, {get("MenuItems", I::MenuItems)}),
        interface(I::MenuItems, {method("AddMenu", {parameter("Caption", stringType)}, I::SubMenu),
                                 method("Add", {parameter("Caption", stringType)}, I::MenuLine),
                                 method("Remove", {parameter("Item", I::MenuItem)})}),
        interface(I::SubMenu, {get("Caption", stringType), get("MenuItems", I::MenuItems)}),
        interface(I::MenuLine,
                  {get("Caption", stringType),
                   method("ConnectEvents", {parameter("Handler", I::MenuEventSink)}, longType),
                   method("DisconnectEvents", {parameter("Cookie", longType)})}),
        interface(I::MenuEventSink, {method("AfterClick")}),
        interface(I::Project, {get("ActiveForm", I::ActiveForm),
                               get("SelectedComponents", I::SelectedComponents)}),
        interface(
            I::SelectedComponents,
            {get("Count", longType), method("Item", {parameter("Index", longType)}, I::Component)}),
        interface(I::Component, {method("InsertFile", {parameter("FileName", stringType)})}),
        interface(I::ActiveForm, {method("SetFocus")}),
        // A menu item that is neither a submenu nor a line: what Remove takes, at its least.
        interface(I::MenuItem, {get("Caption", stringType)}),
    };
}

} // namespace

const std::vector<InterfaceInfo> &ideTypeLibrary()
{
    // Built once on first use, even when several threads arrive together, and const afterwards.
    // That keeps the pointers handed out by ideInterface valid until the program ends.
    static const std::vector<InterfaceInfo> library = build();
    return library;
}

const InterfaceInfo *ideInterface(QStringView name)
{
    for (const InterfaceInfo &info : ideTypeLibrary()) {
        if (info.name == name)
            return &info;
    }
    return nullptr;
}

} // namespace tw::vbide
