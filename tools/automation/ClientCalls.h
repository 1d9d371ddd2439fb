#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tw {

// One member call as a script writes it on the command line: "Member arg arg..." for a method
// (or a property get when it has no arguments and the class has such a property), and
// "Member=value" for a property let.
struct ClientCall
{
    QString member;
    InvokeKind kind = InvokeKind::Method;
    QStringList arguments; // as written; read with parseArgument
};

// The calls in `words`, separated by "--". Empty, with the reason in `fault`, for words that
// name no member.
std::vector<ClientCall> parseCalls(const QStringList &words, QString *fault);

// Makes the call on `object`: a method or property get is chosen from the object's type
// information; the result as formatResult prints it, nothing for a member without a result.
// Raises the PlatformError of the call.
std::optional<QString> runCall(DispatchObject &object, const ClientCall &call);

// The object's members, one line each, as its type information declares them:
// "getSlot(vsSlot As String, ByRef vDefault As Variant, [vbClear As Variant]) As Variant".
QStringList describeMembers(const DispatchObject &object);

} // namespace tw
