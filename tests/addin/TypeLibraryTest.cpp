// The type library twSnipvault32 as D-Bus introspection XML, generated from the member tables of
// the two public classes.
#include "AddinFixture.h"

#include "addin/AddinRegistry.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/dbus/TypeLibraryXml.h"
#include "support/ErrorMatchers.h"

#include <QXmlStreamReader>

using namespace tw;
using namespace tw::test;

namespace {

const QString twSnipInterface = QStringLiteral("twSnipvault32.twSnip");
const QString exchangeInterface = QStringLiteral("twSnipvault32.QIexChange");

ParameterInfo byValue(const char *name, const char *type)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type)};
}

// The third value marks the parameter as passed by reference; byValue leaves it at its default.
ParameterInfo byRef(const char *name, const char *type)
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), true};
}

// An empty type stands for a slot that returns nothing, as with the Let and Set forms of a
// property and with plain methods such as LoadSettings.
MemberInfo slot(const char *name, InvokeKind kind, const char *type = "",
                std::vector<ParameterInfo> parameters = {})
{
    return {QString::fromLatin1(name), kind, QString::fromLatin1(type), std::move(parameters)};
}

// _twSnip after the dispatch interface's seven slots, and QIexChange, as published.
InterfaceInfo publishedTwSnip()
{
    using K = InvokeKind;
    // Ex takes three entries, one for each kind of access. The lists are compared as vectors, so
    // the order of the entries counts as much as their content.
    return {twSnipInterface,
            {
                slot("Ex", K::PropertyGet, "QIexChange"),
                slot("Ex", K::PropertyLet, "", {byValue("value", "QIexChange")}),
                slot("Ex", K::PropertySet, "", {byValue("value", "QIexChange")}),
                slot("ConnectAddIn", K::Method, "", {byRef("VBInst", "VBIDE.Application")}),
                slot("DisconnectAddIn", K::Method, "", {byValue("Mode", "Integer")}),
                slot("LoadSettings", K::Method),
                slot("GetSetting", K::Method, "Variant", {byRef("vsSett", "String")}),
                slot("InitOk", K::PropertyGet, "Boolean"),
                slot("Db", K::PropertyGet, "Database"),
            }};
}

InterfaceInfo publishedExchange()
{
    using K = InvokeKind;
    // The one optional parameter is prepared ahead of the list, because byValue has no argument
    // for that flag.
    ParameterInfo clear = byValue("vbClear", "Variant");
    clear.optional = true;
    return {exchangeInterface,
            {
                slot("Count", K::PropertyGet, "Long"),
                slot("getSlot", K::Method, "Variant",
                     {byValue("vsSlot", "String"), byRef("vDefault", "Variant"), clear}),
                slot("setSlot", K::Method, "",
                     {byValue("vsSlot", "String"), byValue("vValue", "Variant")}),
                slot("MakeEmpty", K::Method),
                slot("EmptySlot", K::Method, "", {byRef("vsSlot", "Variant")}),
            }};
}

class TypeLibraryTest : public AddinFixture
{
protected:
    // The classes must be registered before create can find them by name. Creating the objects
    // through the registry means that the tests look at the member tables a client of the registry
    // would get.
    TypeLibraryTest()
    {
        registerAddinClasses(registry, services);
        snip = registry.create(QStringLiteral("twSnipvault32.twSnip"));
        exchange = registry.create(QStringLiteral("twSnipvault32.QIexChange"));
    }

    // The interface names are paired here with the tables of the live objects, twSnip first. Both
    // XML tests depend on that order.
    QString libraryXml() const
    {
        return introspectionXml(
            {{twSnipInterface, snip->memberInfo()}, {exchangeInterface, exchange->memberInfo()}});
    }

    // Declared before the two objects, so it is destroyed after them.
    ClassRegistry registry;
    std::shared_ptr<DispatchObject> snip;
    std::shared_ptr<DispatchObject> exchange;
};

TEST_F(TypeLibraryTest, TheClassesDescribeTheirSlotsAsPublished)
{
    // A round trip: the tables become XML, the XML is parsed back, and the result must equal the
    // lists written out by hand above.
    EXPECT_EQ(parseIntrospectionXml(libraryXml()),
              (std::vector<InterfaceInfo>{publishedTwSnip(), publishedExchange()}));
}

// Reads the XML with Qt's own reader instead of parseIntrospectionXml, so a mistake that the
// writer and the parser share would still show. It also fixes the names on the wire: a property's
// get form keeps the bare name, while the Let and Set forms of Ex become let_Ex and set_Ex, which
// keeps the three apart.
TEST_F(TypeLibraryTest, TheXmlListsEveryInterfaceAndMethodInSlotOrder)
{
    QXmlStreamReader xml(libraryXml());
    QStringList seen;
    while (!xml.atEnd()) {
        // End tags carry a name too; without this check each interface and method would be listed
        // twice.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"interface" || xml.name() == u"method")
            seen.append(xml.name().toString() + u' ' +
                        xml.attributes().value(QLatin1String("name")).toString());
    }
    // The loop also ends when the reader meets malformed XML, so the error has to be ruled out
    // before the list means anything.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("interface twSnipvault32.twSnip"),
                        QStringLiteral("method Ex"),
                        QStringLiteral("method let_Ex"),
                        QStringLiteral("method set_Ex"),
                        QStringLiteral("method ConnectAddIn"),
                        QStringLiteral("method DisconnectAddIn"),
                        QStringLiteral("method LoadSettings"),
                        QStringLiteral("method GetSetting"),
                        QStringLiteral("method InitOk"),
                        QStringLiteral("method Db"),
                        QStringLiteral("interface twSnipvault32.QIexChange"),
                        QStringLiteral("method Count"),
                        QStringLiteral("method getSlot"),
                        QStringLiteral("method setSlot"),
                        QStringLiteral("method MakeEmpty"),
                        QStringLiteral("method EmptySlot"),
                    }));
}

// The published signatures and the dispatch agree: the names in the same order, and one argument
// more than a slot declares is refused before the member runs.
TEST_F(TypeLibraryTest, DispatchTakesNoMoreArgumentsThanTheSlotsDeclare)
{
    for (const std::shared_ptr<DispatchObject> &object : {snip, exchange}) {
        QStringList names;
        for (const MemberInfo &member : object->memberInfo()) {
            // A property with several kinds of access has several entries but a single name. The
            // first one sets its place, so the three entries of Ex give one "Ex" at the front.
            if (!names.contains(member.name))
                names.append(member.name);
            // The wire name tells in a failure which form of a property was meant, for example
            // set_Ex rather than let_Ex.
            SCOPED_TRACE(wireMemberName(member).toStdString());
            // One empty argument too many: getSlot declares three parameters and gets four,
            // LoadSettings declares none and gets one. Since the call is refused with 450 before
            // the member runs, even DisconnectAddIn and MakeEmpty can be tried here without effect
            // on the object.
            std::vector<Variant> tooMany(member.parameters.size() + 1);
            EXPECT_EQ(errorNumberOf([&] { object->invoke(member.name, member.kind, tooMany); }),
                      450);
        }
        EXPECT_EQ(names, object->memberNames());
    }
}

} // namespace
