/*
 * Writes the classes of a type library as D-Bus introspection XML and reads such XML back.
 * interfaceXml and introspectionXml set up a stream writer and hand each interface to
 * writeInterface, which checks every name before it opens the element. parseIntrospectionXml runs
 * a Reader whose nested read functions each consume one element up to its end tag. Both directions
 * share the annotation names, kindName and wireMemberName, so the reader can refuse a method whose
 * wire name, kind and member name do not agree. A fault leaves as a PlatformError, and no partial
 * result is returned.
 */
#include "platform/automation/dbus/TypeLibraryXml.h"

#include "platform/automation/dbus/BusNames.h"
#include "platform/automation/dbus/WireVariant.h"
#include "platform/runtime/PlatformError.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace tw {

namespace {

// D-Bus's standard interfaces and the automation protocol's own (creation, release) are not
// classes of the type library.
bool isProtocolInterface(const QString &name)
{
    // Both prefixes end in a dot, so org.tarrowind.Snipvault.Factory matches while
    // org.tarrowind.SnipvaultDocs.Page does not.
    return name.startsWith(u"org.freedesktop.DBus.") ||
           name.startsWith(u"org.tarrowind.Snipvault.");
}

// The constants below are built from this one. Objects at namespace scope are initialised in the
// order of their definitions in the file, so it has to stay first.
const QString annotationPrefix = QStringLiteral("org.tarrowind.Snipvault.");
const QString memberAnnotation = annotationPrefix + QStringLiteral("Member");
const QString kindAnnotation = annotationPrefix + QStringLiteral("Kind");
const QString typeAnnotation = annotationPrefix + QStringLiteral("Type");
const QString byRefAnnotation = annotationPrefix + QStringLiteral("ByRef");
const QString optionalAnnotation = annotationPrefix + QStringLiteral("Optional");
const QString resultName = QStringLiteral("result");

// kindFromName searches only this list. A kind known to kindName but absent here would be written
// without complaint and then refused on reading as unknown.
constexpr InvokeKind allKinds[] = {InvokeKind::Method, InvokeKind::PropertyGet,
                                   InvokeKind::PropertyLet, InvokeKind::PropertySet};

// Inverts kindName by trying each kind, so the spellings live in one place. The comparison minds
// letter case: "method" yields nullopt, which readMethod reports as a fault.
std::optional<InvokeKind> kindFromName(const QString &name)
{
    for (InvokeKind kind : allKinds) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

void writeAnnotation(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    // The writer holds the empty element open for attributes and closes it when the next item is
    // written, so there is no matching writeEndElement.
    xml.writeEmptyElement(QStringLiteral("annotation"));
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeAttribute(QStringLiteral("value"), value);
}

// A null `parameter` means an out argument, which has no annotations and is written as an empty
// element. An in argument passes its parameter, and its annotations become child elements.
void writeArg(QXmlStreamWriter &xml, const QString &name, const QString &direction,
              const ParameterInfo *parameter)
{
    if (!parameter) {
        xml.writeEmptyElement(QStringLiteral("arg"));
    } else {
        xml.writeStartElement(QStringLiteral("arg"));
    }
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeAttribute(QStringLiteral("type"), WireVariant::signature());
    xml.writeAttribute(QStringLiteral("direction"), direction);
    if (parameter) {
        writeAnnotation(xml, typeAnnotation, parameter->type);
        if (parameter->byRef)
            writeAnnotation(xml, byRefAnnotation, QStringLiteral("true"));
        if (parameter->optional)
            writeAnnotation(xml, optionalAnnotation, QStringLiteral("true"));
        xml.writeEndElement();
    }
}

// Checks all names in a first pass, so a refused interface adds nothing to the writer. In
// introspectionXml the exception also discards the interfaces written before it.
void writeInterface(QXmlStreamWriter &xml, const InterfaceInfo &info)
{
    if (!isValidInterfaceName(info.name))
        throw PlatformError(Err::InternalError,
                            QStringLiteral("\"%1\" is not a D-Bus interface name").arg(info.name));
    // Holds lower-cased wire names. A method "Title" and a property get "title" collide here,
    // while a property let of Title becomes "let_Title" and does not.
    QSet<QString> seen;
    for (const MemberInfo &member : info.members) {
        const QString name = wireMemberName(member);
        if (!isValidMemberName(name) || seen.contains(name.toLower()))
            throw PlatformError(Err::InternalError,
                                QStringLiteral("\"%1\" of %2 cannot be a D-Bus method of its own")
                                    .arg(name, info.name));
        seen.insert(name.toLower());
    }

    xml.writeStartElement(QStringLiteral("interface"));
    xml.writeAttribute(QStringLiteral("name"), info.name);
    for (const MemberInfo &member : info.members) {
        xml.writeStartElement(QStringLiteral("method"));
        xml.writeAttribute(QStringLiteral("name"), wireMemberName(member));
        writeAnnotation(xml, memberAnnotation, member.name);
        writeAnnotation(xml, kindAnnotation, kindName(member.kind));
        // An empty type means that there is no result. The same test decides on the "result"
        // argument below, and the two must agree because readMethod derives the expected out
        // arguments from this annotation.
        if (!member.type.isEmpty())
            writeAnnotation(xml, typeAnnotation, member.type);
        for (const ParameterInfo &parameter : member.parameters)
            writeArg(xml, parameter.name, QStringLiteral("in"), &parameter);
        if (!member.type.isEmpty())
            writeArg(xml, resultName, QStringLiteral("out"), nullptr);
        // By-reference parameters appear twice, as in and as out. With a result, a parameter a and
        // a by-reference b, the order is in a, in b, out result, out b; readMethod compares the
        // out names in exactly this order.
        for (const ParameterInfo &parameter : member.parameters) {
            if (parameter.byRef)
                writeArg(xml, parameter.name, QStringLiteral("out"), nullptr);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// Reads one document; each fault names where it is.
class Reader
{
public:
    explicit Reader(const QString &text) : m_xml(text) {}

    // Requires <node> as the root and collects its direct <interface> children. Other children,
    // nested nodes included, are skipped whole.
    std::vector<InterfaceInfo> read()
    {
        std::vector<InterfaceInfo> interfaces;
        if (!m_xml.readNextStartElement())
            fail(QStringLiteral("no <node> element"));
        if (m_xml.name() != u"node")
            fail(QStringLiteral("<%1> instead of <node>").arg(m_xml.name()));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"interface") {
                InterfaceInfo info = readInterface();
                if (!isProtocolInterface(info.name))
                    interfaces.push_back(std::move(info));
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // readNextStartElement returns false at an end tag and on an XML error alike, so the end
        // of the loop does not prove that the document was read through. An error met inside
        // readInterface also surfaces here, since that function just returns.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return interfaces;
    }

private:
    // Reports the place the reader has reached, which lies past the start of the token at fault.
    // Use failAt with a saved position when the reader has moved on.
    [[noreturn]] void fail(const QString &fault) const
    {
        failAt({m_xml.lineNumber(), m_xml.columnNumber()}, fault);
    }

    using Position = std::pair<qint64, qint64>;

    [[noreturn]] static void failAt(Position position, const QString &fault)
    {
        throw PlatformError(Err::AutomationError,
                            QStringLiteral("Automation error: type library, line %1, column %2: %3")
                                .arg(position.first)
                                .arg(position.second)
                                .arg(fault));
    }

    // A missing attribute comes back as an empty string, the same as one that is present but
    // empty. The reader must stand on the start tag that carries it.
    QString attribute(const char *name) const
    {
        return m_xml.attributes().value(QLatin1String(name)).toString();
    }

    // The annotation at the reader, as name and value.
    std::pair<QString, QString> readAnnotation()
    {
        // The attributes have to be taken first: skipCurrentElement moves on to the end tag, which
        // has none.
        std::pair<QString, QString> annotation{attribute("name"), attribute("value")};
        m_xml.skipCurrentElement();
        return annotation;
    }

    // For a protocol interface every child is skipped and the name is not checked; read() then
    // drops the result. Such an interface can fail the document only by malformed XML.
    InterfaceInfo readInterface()
    {
        InterfaceInfo info{attribute("name"), {}};
        const bool ours = !isProtocolInterface(info.name);
        // What is read must be what the generator can write: names D-Bus allows, no two
        // methods that dispatch, which ignores case, would take for one.
        if (ours && !isValidInterfaceName(info.name))
            fail(QStringLiteral("\"%1\" is not a D-Bus interface name").arg(info.name));
        // Lives as long as one interface, so two interfaces may have methods of the same name.
        // readMethod both checks it and adds to it.
        QSet<QString> seen;
        while (m_xml.readNextStartElement()) {
            if (ours && m_xml.name() == u"method")
                info.members.push_back(readMethod(info.name, seen));
            else
                m_xml.skipCurrentElement();
        }
        return info;
    }

    // Collects annotations and arguments in whatever order they come, then checks the method as a
    // whole once its end tag is reached. The checks at the end need the complete parameter list
    // and both the Member and Kind annotations.
    MemberInfo readMethod(const QString &interfaceName, QSet<QString> &seen)
    {
        // Faults of the method as a whole point at its start tag.
        const Position start{m_xml.lineNumber(), m_xml.columnNumber()};
        const QString wireName = attribute("name");
        if (!isValidMemberName(wireName))
            fail(QStringLiteral("\"%1\" of %2 is not a D-Bus method name")
                     .arg(wireName, interfaceName));
        if (seen.contains(wireName.toLower()))
            fail(QStringLiteral("method %1 of %2 is there twice, letter case aside")
                     .arg(wireName, interfaceName));
        seen.insert(wireName.toLower());
        MemberInfo member;
        // Optional, so that a missing Kind annotation can be told from any real kind.
        std::optional<InvokeKind> kind;
        QStringList outArgs;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"annotation") {
                const auto [name, value] = readAnnotation();
                // The second branch assigns `kind` within its condition. A known kind makes that
                // condition false, and the remaining test then fails on the name, so nothing more
                // happens. Annotations of other names are ignored.
                if (name == memberAnnotation)
                    member.name = value;
                else if (name == kindAnnotation && !(kind = kindFromName(value)))
                    fail(QStringLiteral("method %1: unknown kind \"%2\"").arg(wireName, value));
                else if (name == typeAnnotation)
                    member.type = value;
            } else if (m_xml.name() == u"arg") {
                const QString direction = attribute("direction");
                const QString name = attribute("name");
                // Holds for in and out arguments alike; a missing type attribute is refused too.
                if (attribute("type") != WireVariant::signature())
                    fail(QStringLiteral("method %1: argument %2 is of type \"%3\", not \"%4\"")
                             .arg(wireName, name, attribute("type"), WireVariant::signature()));
                // Anything but "out" counts as an in argument, a missing direction included, which
                // is the D-Bus default for methods.
                if (direction == u"out") {
                    outArgs.append(name);
                    m_xml.skipCurrentElement();
                } else {
                    member.parameters.push_back(readParameter(name));
                }
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // Comes before the checks below, or XML that breaks off inside the method would be
        // reported as a missing name or kind.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        if (member.name.isEmpty() || !kind)
            failAt(start, QStringLiteral("method %1 of %2 has no member name or kind")
                              .arg(wireName, interfaceName));
        member.kind = *kind;
        // Rebuilds the wire name from the annotations and compares it with letter case. For the
        // member Title of kind PropertyLet only "let_Title" passes; "Title" or "let_title" is
        // refused.
        if (wireMemberName(member) != wireName)
            failAt(start,
                   QStringLiteral("method %1 should be named %2, the %3 of %4")
                       .arg(wireName, wireMemberName(member), kindName(member.kind), member.name));
        // The out arguments follow from the result type and the by-reference flags, so they are
        // checked but not stored. A method with a type and one by-reference parameter n must list
        // exactly "result, n"; a missing, extra or reordered name is a fault.
        QStringList expectedOut;
        if (!member.type.isEmpty())
            expectedOut.append(resultName);
        for (const ParameterInfo &parameter : member.parameters) {
            if (parameter.byRef)
                expectedOut.append(parameter.name);
        }
        if (outArgs != expectedOut)
            failAt(start, QStringLiteral("method %1: out arguments (%2) instead of (%3)")
                              .arg(wireName, outArgs.join(u", "), expectedOut.join(u", ")));
        return member;
    }

    // Starts on the <arg> start tag and returns at its end tag. Only the exact text "true" sets a
    // flag: "True" and "1" both give false.
    ParameterInfo readParameter(const QString &name)
    {
        ParameterInfo parameter{name, {}};
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"annotation") {
                m_xml.skipCurrentElement();
                continue;
            }
            const auto [key, value] = readAnnotation();
            if (key == typeAnnotation)
                parameter.type = value;
            else if (key == byRefAnnotation)
                parameter.byRef = value == u"true";
            else if (key == optionalAnnotation)
                parameter.optional = value == u"true";
        }
        return parameter;
    }

    // The one cursor that all read functions move. Each is entered on a start tag and must leave
    // the cursor at the matching end tag, or the caller's loop would go on at the wrong depth.
    QXmlStreamReader m_xml;
};

} // namespace

// These spellings are part of the XML format, as values of the Kind annotation. Changing one makes
// documents written earlier unreadable. A value outside the enumeration gives a null string.
QString kindName(InvokeKind kind)
{
    switch (kind) {
    case InvokeKind::Method:
        return QStringLiteral("Method");
    case InvokeKind::PropertyGet:
        return QStringLiteral("PropertyGet");
    case InvokeKind::PropertyLet:
        return QStringLiteral("PropertyLet");
    case InvokeKind::PropertySet:
        return QStringLiteral("PropertySet");
    }
    return {};
}

// One property can fill up to three slots, and the prefixes keep them apart: Title for the get,
// let_Title and set_Title for the others.
QString wireMemberName(const MemberInfo &member)
{
    switch (member.kind) {
    case InvokeKind::PropertyLet:
        return QStringLiteral("let_") + member.name;
    case InvokeKind::PropertySet:
        return QStringLiteral("set_") + member.name;
    case InvokeKind::Method:
    case InvokeKind::PropertyGet:
        break;
    }
    return member.name;
}

// The result has no <node> root, so parseIntrospectionXml does not accept it on its own.
QString interfaceXml(const InterfaceInfo &info)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    writeInterface(xml, info);
    return text;
}

QString introspectionXml(const std::vector<InterfaceInfo> &interfaces)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeDTD(QStringLiteral(
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">"));
    xml.writeStartElement(QStringLiteral("node"));
    for (const InterfaceInfo &info : interfaces)
        writeInterface(xml, info);
    // Also closes the <node> element, which is still open here.
    xml.writeEndDocument();
    if (text.startsWith(u'\n')) // auto-formatting starts every element but the first on a line
        text.remove(0, 1);
    return text;
}

std::vector<InterfaceInfo> parseIntrospectionXml(const QString &xml)
{
    return Reader(xml).read();
}

} // namespace tw
