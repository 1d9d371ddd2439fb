#pragma once

#include "platform/runtime/Object.h"
#include "platform/runtime/PlatformError.h"
#include "platform/runtime/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tw {

enum class InvokeKind { Method, PropertyGet, PropertyLet, PropertySet };

// A parameter as the type library declares it: its name, its type's name ("Variant", "String",
// "Integer", a class name), passed by reference or by value, optional or required.
struct ParameterInfo
{
    QString name;
    QString type;
    bool byRef = false;
    bool optional = false;

    friend bool operator==(const ParameterInfo &, const ParameterInfo &) = default;
};

// A member slot as the type library declares it; `type` is the result's or the property's type,
// empty for a member without a result.
struct MemberInfo
{
    QString name;
    InvokeKind kind = InvokeKind::Method;
    QString type;
    std::vector<ParameterInfo> parameters;

    friend bool operator==(const MemberInfo &, const MemberInfo &) = default;
};

// One interface of the type library: its name, which is also its D-Bus interface name (the
// class's ProgID "twSnipvault32.twSnip", "VBIDE.Application"), and its member slots in interface
// order.
struct InterfaceInfo
{
    QString name;
    std::vector<MemberInfo> members;

    friend bool operator==(const InterfaceInfo &, const InterfaceInfo &) = default;
};

// An object callable by member name with Variant arguments, as an automation client calls it.
// Member names are found without regard to case; memberNames() lists them in the order of the
// type library's interface.
class DispatchObject : public Object
{
public:
    virtual QStringList memberNames() const = 0;
    // The member slots in interface order with their signatures, for publishing the class's
    // interface (empty for an object that does not describe itself).
    virtual std::vector<MemberInfo> memberInfo() const { return {}; }
    // The name of the class's interface in the type library ("twSnipvault32.twSnip",
    // "VBIDE.Application"); empty for an object that cannot be passed to another process.
    virtual QString interfaceName() const { return {}; }
    // Error 438 for an unknown member or kind, 449 for a missing required argument, 450 for a
    // wrong number of arguments. Arguments passed by reference may be changed in `args`.
    virtual Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) = 0;

    // Convenience for method calls with arguments by value.
    Variant call(const QString &member, std::vector<Variant> args = {})
    {
        return invoke(member, InvokeKind::Method, args);
    }
    Variant get(const QString &member)
    {
        std::vector<Variant> none;
        return invoke(member, InvokeKind::PropertyGet, none);
    }
};

// A typed object of this process that stands for an object reached by dispatch, usually in
// another process: passing it on passes the object it stands for.
class DispatchProxy
{
public:
    virtual ~DispatchProxy() = default;
    virtual std::shared_ptr<DispatchObject> target() const = 0;
};

// The slot of `members` with the name (without regard to case) and kind, or null.
const MemberInfo *findMember(const std::vector<MemberInfo> &members, const QString &name,
                             InvokeKind kind);

// Checks the argument count of a call: error 450 for too many, 449 for a required one missing.
// Omitted trailing optionals are filled with the missing marker.
void checkArguments(std::vector<Variant> &args, int minArgs, int maxArgs);

// The members of a class by name, in interface order, each bound to a member function.
template <typename T> class MemberTable
{
public:
    using Handler = std::function<Variant(T &self, std::vector<Variant> &args)>;

    MemberTable &add(const QString &name, InvokeKind kind, int minArgs, int maxArgs,
                     Handler handler)
    {
        m_members.push_back({{name, kind, {}, {}}, minArgs, maxArgs, std::move(handler)});
        return *this;
    }

    // The signature of the member added last, as the type library declares it. Dispatch keeps
    // to minArgs and maxArgs alone.
    MemberTable &describe(std::vector<ParameterInfo> parameters, QString type = {})
    {
        m_members.back().info.parameters = std::move(parameters);
        m_members.back().info.type = std::move(type);
        return *this;
    }

    std::vector<MemberInfo> info() const
    {
        std::vector<MemberInfo> members;
        for (const Member &m : m_members)
            members.push_back(m.info);
        return members;
    }

    QStringList names() const
    {
        QStringList names;
        for (const Member &m : m_members) {
            if (!names.contains(m.info.name))
                names.append(m.info.name);
        }
        return names;
    }

    Variant invoke(T &self, const QString &member, InvokeKind kind,
                   std::vector<Variant> &args) const
    {
        for (const Member &m : m_members) {
            if (m.info.kind == kind && m.info.name.compare(member, Qt::CaseInsensitive) == 0) {
                checkArguments(args, m.minArgs, m.maxArgs);
                return m.handler(self, args);
            }
        }
        throw PlatformError(Err::ObjectDoesNotSupport);
    }

private:
    struct Member
    {
        MemberInfo info;
        int minArgs;
        int maxArgs;
        Handler handler;
    };
    std::vector<Member> m_members;
};

// The object inside an argument that must hold one (error 13 otherwise, 91 when it is Nothing).
template <typename T> std::shared_ptr<T> objectArgument(const Variant &value)
{
    auto object = std::dynamic_pointer_cast<T>(value.toObject());
    if (!object && value.toObject())
        throw PlatformError(Err::TypeMismatch);
    return object;
}

} // namespace tw
