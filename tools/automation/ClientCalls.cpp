/*
 * Reads a script's command-line words into member calls, runs a call on an automation object and
 * lists an object's members. The calls hold their arguments as plain text until runCall converts
 * them, so a literal that cannot be read shows only when its own call runs, after earlier calls
 * have taken effect. The parser knows a property let by its '='; whether a bare name is a method
 * or a property get is settled in runCall from the object's type information.
 */
#include "tools/automation/ClientCalls.h"

#include "platform/runtime/PlatformError.h"
#include "tools/automation/ArgumentText.h"

namespace tw {

namespace {

// The trailing space lets callers put the word straight before a member name; a method has no
// prefix.
QString kindWord(InvokeKind kind)
{
    switch (kind) {
    case InvokeKind::Method:
        return {};
    case InvokeKind::PropertyGet:
        return QStringLiteral("Property Get ");
    case InvokeKind::PropertyLet:
        return QStringLiteral("Property Let ");
    case InvokeKind::PropertySet:
        return QStringLiteral("Property Set ");
    }
    return {};
}

} // namespace

// `fault` is written only on failure, so the caller passes an empty string and tests it
// afterwards.
std::vector<ClientCall> parseCalls(const QStringList &words, QString *fault)
{
    std::vector<ClientCall> calls;
    std::optional<ClientCall> current;
    const auto finish = [&] {
        if (current)
            calls.push_back(*current);
        current.reset();
    };
    for (const QString &word : words) {
        if (word == QLatin1String("--")) {
            if (!current) {
                *fault = QStringLiteral("a '--' with no member call before it");
                return {};
            }
            finish();
            continue;
        }
        // Once a member is open, every word but "--" is its argument, even one with '=': in
        // "setSlot a=b" the text "a=b" is passed on.
        if (current) {
            current->arguments.append(word);
            continue;
        }
        ClientCall call;
        // Only the first '=' divides the word: "Name=a=b" gives the member "Name" and the value
        // "a=b".
        const qsizetype equals = word.indexOf(u'=');
        call.member = equals < 0 ? word : word.left(equals);
        if (equals >= 0) {
            call.kind = InvokeKind::PropertyLet;
            call.arguments.append(word.mid(equals + 1));
        }
        // The empty test must come first, since front() needs a character; "=5" is refused here.
        if (call.member.isEmpty() || !call.member.front().isLetter()) {
            *fault = QStringLiteral("'%1' is not a member name").arg(word);
            return {};
        }
        current = call;
        if (equals >= 0)
            finish(); // a property let takes its one value only
    }
    // The last call has no "--" after it and is still open here.
    finish();
    if (calls.empty())
        *fault = QStringLiteral("no member to call");
    return calls;
}

std::optional<QString> runCall(DispatchObject &object, const ClientCall &call)
{
    const std::vector<MemberInfo> members = object.memberInfo();
    InvokeKind kind = call.kind;
    const MemberInfo *member = findMember(members, call.member, kind);
    // The parser marks a bare name as a method, so a name that is no method is looked up again as
    // a property get.
    if (!member && kind == InvokeKind::Method) {
        kind = InvokeKind::PropertyGet;
        member = findMember(members, call.member, kind);
    }
    if (!member && !members.empty())
        throw PlatformError(Err::ObjectDoesNotSupport,
                            QStringLiteral("%1 (%2 has no %3'%4')")
                                .arg(PlatformError::standardDescription(Err::ObjectDoesNotSupport),
                                     object.interfaceName(), kindWord(call.kind), call.member));
    // Converted before the call is made: a number out of range raises its error and the member is
    // not invoked.
    std::vector<Variant> arguments;
    for (const QString &text : call.arguments)
        arguments.push_back(parseArgument(text));
    const Variant result = object.invoke(call.member, kind, arguments);
    if (member && member->type.isEmpty())
        return std::nullopt;
    return formatResult(result);
}

QStringList describeMembers(const DispatchObject &object)
{
    QStringList lines;
    for (const MemberInfo &member : object.memberInfo()) {
        QStringList parameters;
        for (const ParameterInfo &p : member.parameters) {
            QString text = QStringLiteral("%1%2 As %3")
                               .arg(p.byRef ? QStringLiteral("ByRef ") : QString(), p.name,
                                    p.type.isEmpty() ? QStringLiteral("Variant") : p.type);
            parameters.append(p.optional ? QStringLiteral("[%1]").arg(text) : text);
        }
        QString line = kindWord(member.kind) + member.name;
        // A method keeps its parentheses even when empty; a property shows them only when it has
        // parameters.
        if (!parameters.isEmpty() || member.kind == InvokeKind::Method)
            line += QStringLiteral("(%1)").arg(parameters.join(QStringLiteral(", ")));
        if (!member.type.isEmpty())
            line += QStringLiteral(" As ") + member.type;
        lines.append(line);
    }
    return lines;
}

} // namespace tw
