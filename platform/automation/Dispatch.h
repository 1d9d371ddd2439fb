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

// An object callable by member name with Variant arguments, as an automation client calls it.
// Member names are found without regard to case; memberNames() lists them in the order of the
// type library's interface.
class DispatchObject : public Object
{
public:
    virtual QStringList memberNames() const = 0;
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
        m_members.push_back({name, kind, minArgs, maxArgs, std::move(handler)});
        return *this;
    }

    QStringList names() const
    {
        QStringList names;
        for (const Member &m : m_members) {
            if (!names.contains(m.name))
                names.append(m.name);
        }
        return names;
    }

    Variant invoke(T &self, const QString &member, InvokeKind kind,
                   std::vector<Variant> &args) const
    {
        for (const Member &m : m_members) {
            if (m.kind == kind && m.name.compare(member, Qt::CaseInsensitive) == 0) {
                checkArguments(args, m.minArgs, m.maxArgs);
                return m.handler(self, args);
            }
        }
        throw PlatformError(Err::ObjectDoesNotSupport);
    }

private:
    struct Member
    {
        QString name;
        InvokeKind kind;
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
