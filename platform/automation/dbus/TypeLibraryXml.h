#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>

#include <vector>

namespace tw {

// The type library as D-Bus introspection XML. Every member slot is a D-Bus method, in slot
// order, named after the member for a method or property get and "let_<name>" / "set_<name>" for
// a property let / set (VB identifiers begin with a letter and dispatch ignores case, so the
// generator refuses names that would collide). Annotations carry what D-Bus has no words for:
//   on the method  org.tarrowind.Snipvault.Member    the member's name
//                  org.tarrowind.Snipvault.Kind      Method, PropertyGet, PropertyLet, PropertySet
//                  org.tarrowind.Snipvault.Type      the result's type, when there is a result
//   on an in arg   org.tarrowind.Snipvault.Type      the parameter's declared type
//                  org.tarrowind.Snipvault.ByRef     "true" when passed by reference
//                  org.tarrowind.Snipvault.Optional  "true" when it may be omitted (send Missing)
// Every argument is a Variant, "(yv)" (see WireVariant). The out arguments are the result, named
// "result", when there is one, then the value of each by-reference parameter after the call, in
// parameter order and under the parameter's name.
QString wireMemberName(const MemberInfo &member);
QString kindName(InvokeKind kind);

// The <interface> element of one class; error 51 for a name that D-Bus does not allow or two slots
// of one D-Bus name.
QString interfaceXml(const InterfaceInfo &info);
// A whole introspection document with the given interfaces.
QString introspectionXml(const std::vector<InterfaceInfo> &interfaces);

// Reads the interfaces back (D-Bus's standard ones and the protocol's own
// org.tarrowind.Snipvault ones are skipped); error 440 with
// the line and column for XML that is not such a document.
std::vector<InterfaceInfo> parseIntrospectionXml(const QString &xml);

} // namespace tw
