/*
 * Makes the IDE's objects callable by member name with Variant arguments. dispatchFor tries the
 * interfaces in turn and wraps the object in an Exposed for the first that fits; Exposed hands
 * calls to that interface's member table. The tables are built on first use by tableFor, which
 * joins the members listed in the type library to the lambdas bound here by name. A lambda unpacks
 * the arguments, calls the C++ method and packs its result.
 */
#include "platform/ide/remote/IdeDispatch.h"

#include "platform/ide/VbIde.h"
#include "platform/ide/remote/IdeTypeLibrary.h"

#include <algorithm>
#include <utility>

namespace tw::vbide {

namespace {

using Args = std::vector<Variant>;

// Converts the typed pointer to the general object reference that a Variant takes; a null pointer
// becomes a null reference.
template <typename T> Variant objectResult(std::shared_ptr<T> object)
{
    return Variant(ObjectRef(std::move(object)));
}

template <typename T> struct Binding
{
    // Must equal the type library's name exactly. It is only a view, so its text has to outlive
    // the binding; the u"" literals below do.
    QStringView name;
    typename MemberTable<T>::Handler handler;
};

// The dispatch table of an interface, its slots and signatures taken from the type library, so
// that what is called and what is published cannot drift apart. Every slot needs exactly one
// binding and every binding a slot (error 51 otherwise).
template <typename T>
MemberTable<T> tableFor(QStringView interfaceName, std::vector<Binding<T>> bindings)
{
    const InterfaceInfo *info = ideInterface(interfaceName);
    if (!info)
        throw PlatformError(Err::InternalError,
                            QStringLiteral("%1 is no interface of the IDE").arg(interfaceName));
    // Runs parallel to bindings: bound[i] is set once a slot has taken bindings[i].
    std::vector<bool> bound(bindings.size(), false);
    MemberTable<T> table;
    for (const MemberInfo &member : info->members) {
        const auto binding =
            std::find_if(bindings.begin(), bindings.end(),
                         [&](const Binding<T> &b) { return b.name == member.name; });
        // With no match this equals bindings.size(), so the test below must check for end() before
        // it reads bound[index].
        const std::size_t index = std::size_t(binding - bindings.begin());
        // The second condition catches a member name listed twice: the search finds the same first
        // binding again, which is already taken.
        if (binding == bindings.end() || bound[index])
            throw PlatformError(Err::InternalError,
                                QStringLiteral("%1 of %2 has no member function of its own")
                                    .arg(member.name, info->name));
        bound[index] = true;
        // The table takes the least and the greatest argument count: three parameters, one of them
        // optional, give 2 and 3.
        const auto required = std::count_if(member.parameters.begin(), member.parameters.end(),
                                            [](const ParameterInfo &p) { return !p.optional; });
        table
            .add(member.name, member.kind, int(required), int(member.parameters.size()),
                 binding->handler)
            .describe(member.parameters, member.type);
    }
    // A binding is left over when no slot has its name, or when an earlier binding has the same
    // name and was found first.
    if (std::find(bound.begin(), bound.end(), false) != bound.end())
        throw PlatformError(
            Err::InternalError,
            QStringLiteral("%1 binds a member that it does not declare").arg(info->name));
    return table;
}

const MemberTable<Application> &applicationMembers()
{
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid. If tableFor throws, the static stays unset and the next call tries again.
    static const auto table = tableFor<Application>(
        IdeInterface::Application,
        {{u"AddInMenu", [](Application &a, Args &) { return objectResult(a.AddInMenu()); }},
         {u"ActiveProject",
          [](Application &a, Args &) { return objectResult(a.ActiveProject()); }}});
    return table;
}

const MemberTable<Menu> &menuMembers()
{
    // The published name is MenuItems, while the C++ method is GetMenuItems; callers by name see
    // only the former.
    static const auto table = tableFor<Menu>(
        IdeInterface::Menu,
        {{u"MenuItems", [](Menu &m, Args &) { return objectResult(m.GetMenuItems()); }}});
    return table;
}

const MemberTable<MenuItems> &menuItemsMembers()
{
    // The handlers read a[0] without looking at the size, so the argument list must hold an entry
    // by the time they run.
    static const auto table = tableFor<MenuItems>(
        IdeInterface::MenuItems,
        {{u"AddMenu", [](MenuItems &m, Args &a) { return objectResult(m.AddMenu(a[0].toText())); }},
         {u"Add", [](MenuItems &m, Args &a) { return objectResult(m.Add(a[0].toText())); }},
         {u"Remove", [](MenuItems &m, Args &a) {
              m.Remove(objectArgument<MenuItem>(a[0]));
              // A method without a result still has to return something to the table, so it gives
              // an empty Variant.
              return Variant();
          }}});
    return table;
}

const MemberTable<SubMenu> &subMenuMembers()
{
    // Caption is bound again although SubMenu derives from MenuItem: an Exposed consults a single
    // table, and nothing is looked up in the base interface's table.
    static const auto table = tableFor<SubMenu>(
        IdeInterface::SubMenu,
        {{u"Caption", [](SubMenu &s, Args &) { return Variant(s.Caption()); }},
         {u"MenuItems", [](SubMenu &s, Args &) { return objectResult(s.GetMenuItems()); }}});
    return table;
}

const MemberTable<MenuLine> &menuLineMembers()
{
    static const auto table = tableFor<MenuLine>(
        IdeInterface::MenuLine,
        {{u"Caption", [](MenuLine &l, Args &) { return Variant(l.Caption()); }},
         {u"ConnectEvents",
          [](MenuLine &l, Args &a) {
              // The number returned is the connection that DisconnectEvents expects later, so the
              // caller has to keep it.
              return Variant(std::int32_t(l.ConnectEvents(objectArgument<MenuEventSink>(a[0]))));
          }},
         {u"DisconnectEvents", [](MenuLine &l, Args &a) {
              l.DisconnectEvents(a[0].toLong());
              return Variant();
          }}});
    return table;
}

const MemberTable<MenuItem> &menuItemMembers()
{
    static const auto table = tableFor<MenuItem>(
        IdeInterface::MenuItem,
        {{u"Caption", [](MenuItem &i, Args &) { return Variant(i.Caption()); }}});
    return table;
}

const MemberTable<MenuEventSink> &menuEventSinkMembers()
{
    // Calls run the other way here: a menu line calls this object after a click.
    static const auto table = tableFor<MenuEventSink>(
        IdeInterface::MenuEventSink, {{u"AfterClick", [](MenuEventSink &s, Args &) {
                                           s.AfterClick();
                                           return Variant();
                                       }}});
    return table;
}

const MemberTable<Project> &projectMembers()
{
    static const auto table = tableFor<Project>(
        IdeInterface::Project,
        {{u"ActiveForm", [](Project &p, Args &) { return objectResult(p.GetActiveForm()); }},
         {u"SelectedComponents",
          [](Project &p, Args &) { return objectResult(p.GetSelectedComponents()); }}});
    return table;
}

const MemberTable<SelectedComponents> &selectedComponentsMembers()
{
    static const auto table = tableFor<SelectedComponents>(
        IdeInterface::SelectedComponents,
        {{u"Count", [](SelectedComponents &s, Args &) { return Variant(std::int32_t(s.Count())); }},
         {u"Item",
          [](SelectedComponents &s, Args &a) { return objectResult(s.Item(a[0].toLong())); }}});
    return table;
}

const MemberTable<Component> &componentMembers()
{
    // The argument is the name of the file, not the text to insert.
    static const auto table =
        tableFor<Component>(IdeInterface::Component, {{u"InsertFile", [](Component &c, Args &a) {
                                                           c.InsertFile(a[0].toText());
                                                           return Variant();
                                                       }}});
    return table;
}

const MemberTable<ActiveForm> &activeFormMembers()
{
    static const auto table =
        tableFor<ActiveForm>(IdeInterface::ActiveForm, {{u"SetFocus", [](ActiveForm &f, Args &) {
                                                             f.SetFocus();
                                                             return Variant();
                                                         }}});
    return table;
}

// Joins one object to the table of the interface it was recognized as. It shares ownership of the
// object, but only refers to the table and to the text of the interface name, so both must outlive
// it; the tables do, being function statics.
template <typename T> class Exposed final : public IdeDispatch
{
public:
    Exposed(std::shared_ptr<T> object, const MemberTable<T> &members, QStringView interfaceName)
        : m_object(std::move(object)), m_members(members), m_interfaceName(interfaceName)
    {}

    QStringList memberNames() const override { return m_members.names(); }
    std::vector<MemberInfo> memberInfo() const override { return m_members.info(); }
    QString interfaceName() const override { return m_interfaceName.toString(); }
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override
    {
        // args goes on by reference, so the handler works on the caller's own list.
        return m_members.invoke(*m_object, member, kind, args);
    }
    // Gives back the object itself, not this wrapper.
    ObjectRef wrapped() const override { return m_object; }

private:
    std::shared_ptr<T> m_object;
    const MemberTable<T> &m_members;
    QStringView m_interfaceName;
};

// `object` exposed as a T when it is one.
template <typename T>
std::shared_ptr<DispatchObject>
exposeAs(const ObjectRef &object, const MemberTable<T> &(*members)(), QStringView interfaceName)
{
    // A null object and one of another type both give null here, which tells dispatchFor to try
    // the next interface.
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        return nullptr;
    // members is called only after a match, so the table of an interface that never matches is
    // never built.
    return std::make_shared<Exposed<T>>(std::move(typed), members(), interfaceName);
}

} // namespace

// Each successful call makes a new wrapper, so two wrappers of one object differ as pointers;
// compare wrapped() to tell whether the object is the same. An object that implements several of
// these interfaces is exposed only as the first one tested.
std::shared_ptr<DispatchObject> dispatchFor(const ObjectRef &object)
{
    namespace I = IdeInterface;
    // The derived menu items come before MenuItem, which they both are.
    if (auto exposed = exposeAs(object, applicationMembers, I::Application))
        return exposed;
    if (auto exposed = exposeAs(object, menuMembers, I::Menu))
        return exposed;
    if (auto exposed = exposeAs(object, menuItemsMembers, I::MenuItems))
        return exposed;
    if (auto exposed = exposeAs(object, subMenuMembers, I::SubMenu))
        return exposed;
    if (auto exposed = exposeAs(object, menuLineMembers, I::MenuLine))
        return exposed;
    // Tested earlier, this would also match a MenuLine and publish it with Caption alone, leaving
    // ConnectEvents out of reach.
    if (auto exposed = exposeAs(object, menuItemMembers, I::MenuItem))
        return exposed;
    if (auto exposed = exposeAs(object, menuEventSinkMembers, I::MenuEventSink))
        return exposed;
    if (auto exposed = exposeAs(object, projectMembers, I::Project))
        return exposed;
    if (auto exposed = exposeAs(object, selectedComponentsMembers, I::SelectedComponents))
        return exposed;
    if (auto exposed = exposeAs(object, componentMembers, I::Component))
        return exposed;
    if (auto exposed = exposeAs(object, activeFormMembers, I::ActiveForm))
        return exposed;
    // Reached for a null object or one that implements none of the interfaces above; the caller
    // must check for it.
    return nullptr;
}

} // namespace tw::vbide
