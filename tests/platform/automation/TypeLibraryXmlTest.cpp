/*
 * Checks the XML form of automation interface descriptions in both directions. One sample
 * interface feeds most tests: it is written and compared with a literal document, written and
 * parsed back, placed among foreign interfaces, and altered so that the writer must refuse it. The
 * last test hands the parser a table of broken documents and compares the error number and the
 * whole message, line and column included. The tests share no state; those that need the sample
 * build their own copy.
 */
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "support/ErrorMatchers.h"
#include "support/QStringPrinter.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Covers the cases the writer treats differently: three accessors share the name Value and need
// distinct method names, Take has a result, a by-reference parameter (third field true) and an
// optional one (fourth field true), and Clear has neither result nor parameters. A change here
// must be matched in the expected document and in the method count below.
InterfaceInfo sample()
{
    const QString variant = QStringLiteral("Variant");
    return {QStringLiteral("twSnipvault32.Sample"),
            {
                {QStringLiteral("Value"), InvokeKind::PropertyGet, variant, {}},
                {QStringLiteral("Value"),
                 InvokeKind::PropertyLet,
                 {},
                 {{QStringLiteral("v"), variant}}},
                {QStringLiteral("Value"),
                 InvokeKind::PropertySet,
                 {},
                 {{QStringLiteral("v"), variant}}},
                {QStringLiteral("Take"),
                 InvokeKind::Method,
                 QStringLiteral("Long"),
                 {{QStringLiteral("vsKey"), QStringLiteral("String"), true},
                  {QStringLiteral("vbClear"), variant, false, true}}},
                {QStringLiteral("Clear"), InvokeKind::Method, {}, {}},
            }};
}

TEST(TypeLibraryXml, SlotsAreMethodsInOrderWithTheirKindsAndParameters)
{
    // The getter keeps the bare name while the setters get let_ and set_, so one interface can
    // hold all three. A member with an empty type gets no Type annotation of its own and no
    // result. Out arguments start with result and then repeat the ByRef parameters: vsKey of Take
    // is listed once as in and again as out, which gives its changed value a way back to the
    // caller.
    const char *expected =
        R"xml(<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="twSnipvault32.Sample">
    <method name="Value">
      <annotation name="org.tarrowind.Snipvault.Member" value="Value"/>
      <annotation name="org.tarrowind.Snipvault.Kind" value="PropertyGet"/>
      <annotation name="org.tarrowind.Snipvault.Type" value="Variant"/>
      <arg name="result" type="(yv)" direction="out"/>
    </method>
    <method name="let_Value">
      <annotation name="org.tarrowind.Snipvault.Member" value="Value"/>
      <annotation name="org.tarrowind.Snipvault.Kind" value="PropertyLet"/>
      <arg name="v" type="(yv)" direction="in">
        <annotation name="org.tarrowind.Snipvault.Type" value="Variant"/>
      </arg>
    </method>
    <method name="set_Value">
      <annotation name="org.tarrowind.Snipvault.Member" value="Value"/>
      <annotation name="org.tarrowind.Snipvault.Kind" value="PropertySet"/>
      <arg name="v" type="(yv)" direction="in">
        <annotation name="org.tarrowind.Snipvault.Type" value="Variant"/>
      </arg>
    </method>
    <method name="Take">
      <annotation name="org.tarrowind.Snipvault.Member" value="Take"/>
      <annotation name="org.tarrowind.Snipvault.Kind" value="Method"/>
      <annotation name="org.tarrowind.Snipvault.Type" value="Long"/>
      <arg name="vsKey" type="(yv)" direction="in">
        <annotation name="org.tarrowind.Snipvault.Type" value="String"/>
        <annotation name="org.tarrowind.Snipvault.ByRef" value="true"/>
      </arg>
      <arg name="vbClear" type="(yv)" direction="in">
        <annotation name="org.tarrowind.Snipvault.Type" value="Variant"/>
        <annotation name="org.tarrowind.Snipvault.Optional" value="true"/>
      </arg>
      <arg name="result" type="(yv)" direction="out"/>
      <arg name="vsKey" type="(yv)" direction="out"/>
    </method>
    <method name="Clear">
      <annotation name="org.tarrowind.Snipvault.Member" value="Clear"/>
      <annotation name="org.tarrowind.Snipvault.Kind" value="Method"/>
    </method>
  </interface>
</node>
)xml";
    // An exact text comparison, so indentation, attribute order and the final newline count too.
    EXPECT_EQ(introspectionXml({sample()}), QString::fromUtf8(expected));
}

TEST(TypeLibraryXml, ReadsBackWhatItWrote)
{
    // A second interface shows that one document can hold several and that their order survives.
    const InterfaceInfo second{
        QStringLiteral("twSnipvault32.Other"),
        {{QStringLiteral("Count"), InvokeKind::PropertyGet, QStringLiteral("Long"), {}}}};
    const QString xml = introspectionXml({sample(), second});
    EXPECT_EQ(parseIntrospectionXml(xml), (std::vector<InterfaceInfo>{sample(), second}));

    // Plain XML to any reader.
    QXmlStreamReader reader(xml);
    int methods = 0;
    // atEnd() also becomes true on a parse error, so the loop ends on bad XML as well; the
    // hasError() check after it tells that apart from a complete read.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"method")
            ++methods;
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // Five methods from the sample and one from Other: 5 + 1 = 6.
    EXPECT_EQ(methods, 6);
}

TEST(TypeLibraryXml, StandardInterfacesOfALiveObjectAreSkipped)
{
    // The foreign interface has an argument of type "s" and no annotations, which would be errors
    // in an interface of our own. The parser must pass over it and over the child node without
    // applying those rules.
    const QString xml =
        QStringLiteral(
            "<node><interface name=\"org.freedesktop.DBus.Introspectable\">"
            "<method name=\"Introspect\"><arg name=\"xml\" type=\"s\" direction=\"out\"/></method>"
            "</interface>%1<node name=\"child\"/></node>")
            .arg(interfaceXml(sample()));
    EXPECT_EQ(parseIntrospectionXml(xml), (std::vector<InterfaceInfo>{sample()}));
}

TEST(TypeLibraryXml, NamesThatDBusCannotCarryAreRefused)
{
    // The PropertyLet of Value already takes the method name let_Value, and LET_value differs from
    // it in letter case alone. Names are compared without regard to case, so the added member has
    // no method name left.
    InterfaceInfo colliding = sample();
    colliding.members.push_back({QStringLiteral("LET_value"), InvokeKind::Method, {}, {}});
    const std::optional<PlatformError> collision = errorOf([&] { interfaceXml(colliding); });
    ASSERT_TRUE(collision);
    EXPECT_EQ(collision->number(), 51);
    EXPECT_EQ(collision->description(),
              QStringLiteral(
                  "\"LET_value\" of twSnipvault32.Sample cannot be a D-Bus method of its own"));

    // A D-Bus interface name needs at least two elements joined by a dot.
    InterfaceInfo undotted = sample();
    undotted.name = QStringLiteral("Sample");
    const std::optional<PlatformError> name = errorOf([&] { interfaceXml(undotted); });
    ASSERT_TRUE(name);
    EXPECT_EQ(name->number(), 51);
    EXPECT_EQ(name->description(), QStringLiteral("\"Sample\" is not a D-Bus interface name"));
}

// xml is the whole input and description the whole error text; name labels the case in a failure.
struct BadCase
{
    const char *name;
    const char *xml;
    const char *description;
};

TEST(TypeLibraryXml, MalformedDocumentsAreAutomationErrorsThatSayWhere)
{
    // The column is the position just after the markup last read: <library/> has 10 characters,
    // hence column 10. A fault in a single element is reported there, as the unknown kind at 45 +
    // 63 = 108. A fault found when the method is judged as a whole, such as an absent kind or
    // result, points back to the end of its start tag: 6 + 22 + 17 = 45. Editing a document
    // therefore means counting its column again.
    const std::vector<BadCase> cases = {
        {"Empty", "", "Automation error: type library, line 1, column 0: no <node> element"},
        {"OtherRoot", "<library/>",
         "Automation error: type library, line 1, column 10: <library> instead of <node>"},
        {"Unclosed", "<node>\n<interface name=\"a.B\">",
         "Automation error: type library, line 2, column 22: Premature end of document."},
        {"NoKind",
         "<node><interface name=\"a.B\"><method name=\"M\">"
         "<annotation name=\"org.tarrowind.Snipvault.Member\" "
         "value=\"M\"/></method></interface></node>",
         "Automation error: type library, line 1, column 45: method M of a.B has no member name "
         "or kind"},
        {"UnknownKind",
         "<node><interface name=\"a.B\"><method name=\"M\">"
         "<annotation name=\"org.tarrowind.Snipvault.Kind\" "
         "value=\"Event\"/></method></interface></node>",
         "Automation error: type library, line 1, column 108: method M: unknown kind \"Event\""},
        {"PlainStringArgument",
         "<node><interface name=\"a.B\"><method name=\"M\"><arg name=\"x\" type=\"s\"/>"
         "</method></interface></node>",
         "Automation error: type library, line 1, column 69: method M: argument x is of type "
         "\"s\", not \"(yv)\""},
        {"NameAgainstKind",
         "<node><interface name=\"a.B\"><method name=\"M\">"
         "<annotation name=\"org.tarrowind.Snipvault.Member\" value=\"M\"/>"
         "<annotation name=\"org.tarrowind.Snipvault.Kind\" value=\"PropertyLet\"/>"
         "</method></interface></node>",
         "Automation error: type library, line 1, column 45: method M should be named let_M, the "
         "PropertyLet of M"},
        {"ResultMissing",
         "<node><interface name=\"a.B\"><method name=\"M\">"
         "<annotation name=\"org.tarrowind.Snipvault.Member\" value=\"M\"/>"
         "<annotation name=\"org.tarrowind.Snipvault.Kind\" value=\"Method\"/>"
         "<annotation name=\"org.tarrowind.Snipvault.Type\" value=\"Long\"/>"
         "</method></interface></node>",
         "Automation error: type library, line 1, column 45: method M: out arguments () instead "
         "of (result)"},
        // What reads must be what the generator can write again.
        {"InterfaceNameNotDBus", "<node><interface name=\"twSnip\"></interface></node>",
         "Automation error: type library, line 1, column 31: \"twSnip\" is not a D-Bus interface "
         "name"},
        {"MethodNameNotDBus",
         "<node><interface name=\"a.B\"><method name=\"Get-It\">"
         "<annotation name=\"org.tarrowind.Snipvault.Member\" value=\"Get-It\"/>"
         "<annotation name=\"org.tarrowind.Snipvault.Kind\" value=\"Method\"/>"
         "</method></interface></node>",
         "Automation error: type library, line 1, column 50: \"Get-It\" of a.B is not a D-Bus "
         "method name"},
        {"MethodTwiceLetterCaseAside",
         "<node><interface name=\"a.B\"><method name=\"M\">"
         "<annotation name=\"org.tarrowind.Snipvault.Member\" value=\"M\"/>"
         "<annotation name=\"org.tarrowind.Snipvault.Kind\" value=\"Method\"/>"
         "</method><method name=\"m\"/></interface></node>",
         "Automation error: type library, line 1, column 197: method m of a.B is there twice, "
         "letter case aside"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlatformError> error =
            errorOf([&] { parseIntrospectionXml(QString::fromUtf8(c.xml)); });
        ASSERT_TRUE(error);
        // The number is the same for the whole table; the text alone tells the faults apart.
        EXPECT_EQ(error->number(), 440);
        EXPECT_EQ(error->description(), QString::fromUtf8(c.description));
    }
}

} // namespace
