/*
 * Checks how automation values are encoded as the D-Bus structure (yv), a tag byte and a variant,
 * and how they are decoded again. The fixture registers the types with QtDBus, opens a peer link
 * for each of its tests and passes arguments through it, so that these tests decode what arrived
 * and not the value in memory. RawValue has the same shape without the checks, which lets them
 * send combinations that WireVariant refuses. Tests without the fixture cover refusals before
 * sending, the callbacks that turn objects into addresses and back, and the naming rules of D-Bus.
 */
#include "PeerLink.h"
#include "support/QStringPrinter.h"

#include "platform/automation/dbus/BusNames.h"
#include "platform/automation/dbus/WireVariant.h"
#include "support/ErrorMatchers.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A value in the shape of the wire, with any tag and any content: what a faulty or hostile
// client may send.
struct RawValue
{
    uchar tag = 0;
    // A zero byte under tag 0 is the wire form of Empty, so a default RawValue is itself well
    // formed.
    QDBusVariant value{QVariant::fromValue(uchar(0))};
};

// beginStructure() and endStructure() make the two fields one argument of signature (yv); without
// them they would be written as separate values y and v.
QDBusArgument &operator<<(QDBusArgument &argument, const RawValue &raw)
{
    argument.beginStructure();
    argument << raw.tag << raw.value;
    argument.endStructure();
    return argument;
}

// The fields must be read in the order in which they were written, as D-Bus data is read in
// sequence.
const QDBusArgument &operator>>(const QDBusArgument &argument, RawValue &raw)
{
    argument.beginStructure();
    argument >> raw.tag >> raw.value;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specializes a Qt template in the global namespace, so it stands outside the unnamed
// namespace. It must also come before the first QVariant::fromValue of a RawValue.
Q_DECLARE_METATYPE(RawValue)

using namespace tw;
using namespace tw::test;

namespace {

class WireVariantTest : public testing::Test
{
protected:
    // QtDBus can marshal a custom type once its streaming operators are registered, so this runs
    // once before the first test of the suite sends anything.
    static void SetUpTestSuite()
    {
        WireVariant::registerMetaTypes();
        qDBusRegisterMetaType<RawValue>();
    }

    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on a link
    // that did not come up.
    void SetUp() override { ASSERT_EQ(link.fault(), QString()); }

    // The one argument of a message that went through the link.
    QVariant sent(const QVariant &argument)
    {
        const std::optional<QDBusMessage> received = link.transfer({argument});
        if (!received || received->arguments().size() != 1) {
            // ASSERT macros return without a value and cannot be used in a function that returns
            // one. The failure is recorded instead and an invalid QVariant goes back to the
            // caller.
            ADD_FAILURE() << "the value did not arrive";
            return {};
        }
        return received->arguments().front();
    }

    // GoogleTest builds a new fixture object for each test, so no test sees messages or faults of
    // another.
    PeerLink link;
};

// An invalid inner marks content that arrives as a QDBusArgument, such as an array or a structure.
// For those cases innerSignature is compared instead; where inner is valid, its own type and value
// decide.
struct RoundTripCase
{
    const char *name;
    WireVariant value;
    Variant::Type type;
    int tag;
    const char *innerSignature;
    QVariant inner; // the content of the D-Bus variant as it travels
};

// Text with what a D-Bus string cannot hold: U+0000, lone high and low surrogates.
QString withNul()
{
    return QStringLiteral("Left") + QChar(u'\0') + QStringLiteral("Right");
}
QString withLoneSurrogates()
{
    // U+DC00 has no high half before it. The first U+D83D is followed by another high half, the
    // one that begins U+1F600, so it is lone while the emoji stays a valid pair. U+D800 ends the
    // text with no low half after it.
    return QChar(0xDC00) + QStringLiteral("x") + QChar(0xD83D) + QStringLiteral("\U0001F600") +
           QChar(0xD800);
}

QVariant codeUnits(const QString &text)
{
    // The range is bounded by size() and not by a terminator, so a U+0000 inside the text is
    // copied too. There is one entry for each UTF-16 unit, which makes two for U+1F600.
    return QVariant::fromValue(QList<quint16>(text.utf16(), text.utf16() + text.size()));
}

std::vector<RoundTripCase> roundTripCases()
{
    // Boolean travels as a 16-bit integer, -1 or 0, and not as the D-Bus boolean. Kinds without
    // content carry a zero byte, since a D-Bus variant must hold some value. Nothing has a tag of
    // its own, 137, although its type is Object like that of tag 9. The lowest Long is written as
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus applies.
    return {
        {"Empty", WireVariant(Variant()), Variant::Type::Empty, 0, "y",
         QVariant::fromValue(uchar(0))},
        {"Null", WireVariant(Variant::null()), Variant::Type::Null, 1, "y",
         QVariant::fromValue(uchar(0))},
        {"Missing", WireVariant(Variant::missing()), Variant::Type::Missing, 10, "y",
         QVariant::fromValue(uchar(0))},
        {"True", WireVariant(Variant(true)), Variant::Type::Boolean, 11, "n",
         QVariant::fromValue(qint16(-1))},
        {"False", WireVariant(Variant(false)), Variant::Type::Boolean, 11, "n",
         QVariant::fromValue(qint16(0))},
        {"IntegerLowest", WireVariant(Variant(std::numeric_limits<std::int16_t>::min())),
         Variant::Type::Integer, 2, "n", QVariant::fromValue(qint16(-32768))},
        {"IntegerHighest", WireVariant(Variant(std::numeric_limits<std::int16_t>::max())),
         Variant::Type::Integer, 2, "n", QVariant::fromValue(qint16(32767))},
        {"IntegerZero", WireVariant(Variant(std::int16_t(0))), Variant::Type::Integer, 2, "n",
         QVariant::fromValue(qint16(0))},
        {"LongLowest", WireVariant(Variant(std::numeric_limits<std::int32_t>::min())),
         Variant::Type::Long, 3, "i", QVariant::fromValue(qint32(-2147483647 - 1))},
        {"LongHighest", WireVariant(Variant(std::numeric_limits<std::int32_t>::max())),
         Variant::Type::Long, 3, "i", QVariant::fromValue(qint32(2147483647))},
        {"Double", WireVariant(Variant(0.1)), Variant::Type::Double, 5, "d", QVariant(0.1)},
        {"DoubleHuge", WireVariant(Variant(-1.5e300)), Variant::Type::Double, 5, "d",
         QVariant(-1.5e300)},
        {"StringEmpty", WireVariant(Variant(QString())), Variant::Type::String, 8, "s",
         QVariant(QString())},
        {"StringUnicode",
         WireVariant(Variant(QStringLiteral("Gr\u00fc\u00dfe \"<#1#>\"@\r\n\U0001F600"))),
         Variant::Type::String, 8, "s",
         QVariant(QStringLiteral("Gr\u00fc\u00dfe \"<#1#>\"@\r\n\U0001F600"))},
        {"StringNoncharacters", WireVariant(Variant(QStringLiteral("\uFFFE\uFFFF\uFDD0"))),
         Variant::Type::String, 8, "s", QVariant(QStringLiteral("\uFFFE\uFFFF\uFDD0"))},
        // As UTF-16 code units, exactly: a D-Bus string would be cut at the U+0000 or get
        // U+FFFD for a lone surrogate.
        {"StringWithNul", WireVariant(Variant(withNul())), Variant::Type::String, 8, "aq", {}},
        {"StringWithOnlyNul",
         WireVariant(Variant(QString(QChar(u'\0')))),
         Variant::Type::String,
         8,
         "aq",
         {}},
        {"StringWithLoneSurrogates",
         WireVariant(Variant(withLoneSurrogates())),
         Variant::Type::String,
         8,
         "aq",
         {}},
        {"Nothing", WireVariant(Variant(ObjectRef())), Variant::Type::Object, 137, "y",
         QVariant::fromValue(uchar(0))},
        {"ObjectByUniqueName",
         WireVariant(ObjectAddress{QStringLiteral(":1.42"), QStringLiteral("/twSnip/1")}),
         Variant::Type::Object,
         9,
         "(so)",
         {}},
        {"ObjectByProgId",
         WireVariant(
             ObjectAddress{QStringLiteral("twSnipvault32.QIexChange"), QStringLiteral("/")}),
         Variant::Type::Object,
         9,
         "(so)",
         {}},
    };
}

TEST_F(WireVariantTest, EveryKindSurvivesTheWireAndKeepsItsTag)
{
    for (const RoundTripCase &c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        const QVariant received = sent(c.value.toArgument());
        // QtDBus hands over a structure as an undecoded QDBusArgument, which is the form that
        // fromArgument() has to accept.
        ASSERT_EQ(received.metaType(), QMetaType::fromType<QDBusArgument>());

        // The wire form itself: the struct, its tag byte and the D-Bus type of its content.
        const QDBusArgument raw = qvariant_cast<QDBusArgument>(received);
        EXPECT_EQ(raw.currentSignature(), QStringLiteral("(yv)"));
        RawValue parts;
        // Extraction moves the read position of raw alone. It detaches from received, which is
        // still at its start when fromArgument() reads it below.
        raw >> parts;
        EXPECT_EQ(parts.tag, c.tag);
        const QVariant inner = parts.value.variant();
        // Basic content has already become a plain value and can be compared directly; an array or
        // a structure is still undecoded, so its signature is checked here and its content by the
        // round trip below.
        if (c.inner.isValid())
            EXPECT_EQ(inner, c.inner);
        else
            EXPECT_EQ(qvariant_cast<QDBusArgument>(inner).currentSignature(),
                      QString::fromLatin1(c.innerSignature));

        const WireVariant back = WireVariant::fromArgument(received);
        EXPECT_EQ(back, c.value) << debugText(back).toStdString();
        EXPECT_EQ(int(back.tag()), c.tag);
        EXPECT_EQ(back.value().type(), c.type);
        // Compared for plain values too, which shows that decoding does not give them an address.
        EXPECT_EQ(back.address(), c.value.address());
    }
}

TEST_F(WireVariantTest, NullEmptyMissingAndNothingStayApart)
{
    // These values are all empty, zero or false in some sense and easily taken for one another;
    // three of them even share the same zero byte as content with Nothing and differ in the tag
    // alone.
    const std::vector<WireVariant> values = {WireVariant(Variant()),
                                             WireVariant(Variant::null()),
                                             WireVariant(Variant::missing()),
                                             WireVariant(Variant(ObjectRef())),
                                             WireVariant(Variant(std::int16_t(0))),
                                             WireVariant(Variant(false)),
                                             WireVariant(Variant(QString()))};
    std::vector<WireVariant> received;
    for (const WireVariant &value : values)
        received.push_back(WireVariant::fromArgument(sent(value.toArgument())));
    for (std::size_t i = 0; i < received.size(); ++i) {
        // Compares the full 7 by 7 grid, so equality is checked in both orders and for each value
        // with itself.
        for (std::size_t j = 0; j < received.size(); ++j)
            EXPECT_EQ(received[i] == received[j], i == j) << i << " " << j;
    }
    EXPECT_TRUE(received[0].value().isEmpty());
    EXPECT_TRUE(received[1].value().isNull());
    EXPECT_TRUE(received[2].value().isMissing());
    EXPECT_TRUE(received[3].value().isObject());
    // Nothing is of type Object and holds a null reference, unlike Empty and Null, which are no
    // objects.
    EXPECT_EQ(received[3].value().toObject(), nullptr);
}

// argument is the complete message argument, so a case can break the outer structure as well as
// its content.
struct MalformedCase
{
    const char *name;
    QVariant argument;
    const char *description;
};

// Builds the structure without the checks of WireVariant, so that tag and content can contradict
// each other.
QVariant raw(uchar tag, const QVariant &inner)
{
    return QVariant::fromValue(RawValue{tag, QDBusVariant(inner)});
}

TEST_F(WireVariantTest, MalformedValuesAreTypeMismatchesThatSayWhy)
{
    // The cases go from the outside in: the outer signature must be (yv), the tag must be known,
    // the content must have the D-Bus type of that tag, and its value must be allowed. BooleanOne
    // passes the first three and fails on the last, because 1 is neither -1 nor 0. The last two
    // cases do without raw(), since they get the outer structure itself wrong.
    const std::vector<MalformedCase> cases = {
        {"UnknownTag", raw(12, QVariant::fromValue(uchar(0))),
         "Type mismatch: malformed automation value (unknown tag 12)"},
        {"TagBeyondTheTable", raw(200, QVariant::fromValue(uchar(0))),
         "Type mismatch: malformed automation value (unknown tag 200)"},
        {"LongCarryingText", raw(3, QVariant(QStringLiteral("12"))),
         "Type mismatch: malformed automation value (tag 3, Long, carries D-Bus type 's' instead "
         "of 'i')"},
        {"StringCarryingLong", raw(8, QVariant::fromValue(qint32(1))),
         "Type mismatch: malformed automation value (tag 8, String, carries D-Bus type 'i' "
         "instead of 's' or 'aq')"},
        {"StringCarryingBytes", raw(8, QVariant(QByteArray("ab"))),
         "Type mismatch: malformed automation value (tag 8, String, carries D-Bus type 'ay' "
         "instead of 's' or 'aq')"},
        {"IntegerCarryingLong", raw(2, QVariant::fromValue(qint32(1))),
         "Type mismatch: malformed automation value (tag 2, Integer, carries D-Bus type 'i' "
         "instead of 'n')"},
        {"BooleanCarryingBool", raw(11, QVariant(true)),
         "Type mismatch: malformed automation value (tag 11, Boolean, carries D-Bus type 'b' "
         "instead of 'n')"},
        {"BooleanOne", raw(11, QVariant::fromValue(qint16(1))),
         "Type mismatch: malformed automation value (tag 11, Boolean, carries 1 instead of -1 or "
         "0)"},
        {"NullWithContent", raw(1, QVariant::fromValue(uchar(7))),
         "Type mismatch: malformed automation value (tag 1, Null, carries 7 instead of 0)"},
        {"ObjectAsBarePath", raw(9, QVariant::fromValue(QDBusObjectPath(QStringLiteral("/x")))),
         "Type mismatch: malformed automation value (tag 9, Object, carries D-Bus type 'o' "
         "instead of '(so)')"},
        {"ObjectWithoutBusName",
         raw(9,
             QVariant::fromValue(ObjectAddress{QStringLiteral("no name"), QStringLiteral("/x")})),
         "Type mismatch: malformed automation value (tag 9, Object, \"no name\" is not a bus "
         "name)"},
        {"NothingCarryingAnAddress",
         raw(137, QVariant::fromValue(ObjectAddress{QStringLiteral(":1.1"), QStringLiteral("/x")})),
         "Type mismatch: malformed automation value (tag 137, Nothing, carries D-Bus type '(so)' "
         "instead of 'y')"},
        {"NotAStructure", QVariant::fromValue(qint32(5)),
         "Type mismatch: malformed automation value (D-Bus type 'i' instead of '(yv)')"},
        {"BareVariant", QVariant::fromValue(QDBusVariant(QVariant(QStringLiteral("a")))),
         "Type mismatch: malformed automation value (D-Bus type 'v' instead of '(yv)')"},
    };
    for (const MalformedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Sent before errorOf() is entered, so the lambda covers the decoding alone.
        const QVariant received = sent(c.argument);
        const std::optional<PlatformError> error =
            errorOf([&] { WireVariant::fromArgument(received); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), 13);
        EXPECT_EQ(error->description(), QString::fromUtf8(c.description));
    }
}

// Text that another client sends as code units arrives as the same text; so does text that a
// D-Bus string could have held.
TEST_F(WireVariantTest, StringsSentAsCodeUnitsArriveExactly)
{
    for (const QString &text :
         {withNul(), withLoneSurrogates(), QString(), QStringLiteral("plain")}) {
        SCOPED_TRACE(text.toStdString());
        // The writer uses code units for text that needs them, but the reader must accept them for
        // any text: the empty string arrives as an empty array and plain as five units.
        const WireVariant value = WireVariant::fromArgument(sent(raw(8, codeUnits(text))));
        EXPECT_EQ(value.tag(), WireVariant::Tag::String);
        EXPECT_EQ(value.value(), Variant(text));
    }
}

// The runtime's Single, Currency, Date and Byte have no value here: refused as the runtime
// refuses such a type, saying which it is and what to send instead, whatever the value.
TEST_F(WireVariantTest, TypesOfTheRuntimeWithoutAValueHereAreRefusedAsNotSupported)
{
    // The tag alone decides: Date is refused with the same words whether it carries a number or
    // text, so the content type is not what gets reported. The number is 458 and not the 13 of
    // malformed values, because these tags are known.
    const std::vector<MalformedCase> cases = {
        {"Single", raw(4, QVariant::fromValue(1.5)),
         "Variable uses an Automation type not supported in Visual Basic (tag 4, Single, is not "
         "supported; send a Double, tag 5)"},
        {"Currency", raw(6, QVariant::fromValue(qint64(15000))),
         "Variable uses an Automation type not supported in Visual Basic (tag 6, Currency, is "
         "not supported; send a Double, tag 5, or a String, tag 8)"},
        {"Date", raw(7, QVariant::fromValue(45000.5)),
         "Variable uses an Automation type not supported in Visual Basic (tag 7, Date, is not "
         "supported; send a String, tag 8)"},
        {"DateAsText", raw(7, QVariant(QStringLiteral("2026-12-14"))),
         "Variable uses an Automation type not supported in Visual Basic (tag 7, Date, is not "
         "supported; send a String, tag 8)"},
        {"Byte", raw(17, QVariant::fromValue(uchar(200))),
         "Variable uses an Automation type not supported in Visual Basic (tag 17, Byte, is not "
         "supported; send an Integer, tag 2)"},
    };
    for (const MalformedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlatformError> error =
            errorOf([&] { WireVariant::fromArgument(sent(c.argument)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), 458);
        EXPECT_EQ(error->description(), QString::fromUtf8(c.description));
    }
}

// libdbus aborts the sending process on an empty object path; an address that slipped past the
// checks goes out as the root instead, and the process lives on.
TEST_F(WireVariantTest, AnAddressWithoutAPathNeverAbortsTheSender)
{
    // raw() streams the address directly and so goes round the constructor of WireVariant, which
    // would refuse the empty path with error 5. What is tested is the replacement made while the
    // address is written.
    const QVariant received =
        sent(raw(9, QVariant::fromValue(ObjectAddress{QStringLiteral(":1.1"), QString()})));
    const WireVariant value = WireVariant::fromArgument(received);
    EXPECT_EQ(value.address(), (ObjectAddress{QStringLiteral(":1.1"), QStringLiteral("/")}));
}

TEST(WireVariant, RegisteredSignaturesNeverNeedAnEmptyPath)
{
    // This test does not use the fixture, whose SetUpTestSuite() does not run for it, so it
    // registers the types itself.
    WireVariant::registerMetaTypes();
    EXPECT_STREQ(QDBusMetaType::typeToSignature(QMetaType::fromType<WireVariant>()), "(yv)");
    // QtDBus works out the signature of a custom type by streaming a default-constructed value, so
    // the streaming operator has to cope with an address that nobody has filled in.
    EXPECT_STREQ(QDBusMetaType::typeToSignature(QMetaType::fromType<ObjectAddress>()), "(so)");
    EXPECT_EQ(WireVariant::signature(), QStringLiteral("(yv)"));
}

TEST(WireVariant, InvalidAddressesAndLiveObjectsAreRefusedBeforeSending)
{
    // A live object exists in this process alone, so a WireVariant cannot be made from it
    // directly; toWire() with an exporter is the way to send one.
    const auto live = std::make_shared<Object>();
    const std::optional<PlatformError> object = errorOf([&] { WireVariant{Variant(live)}; });
    ASSERT_TRUE(object);
    EXPECT_EQ(object->number(), 13);
    EXPECT_EQ(object->description(),
              QStringLiteral("Type mismatch: an object travels by its address"));

    // The bus name is valid here and the path is not; the next case is the reverse, so each check
    // is seen to work by itself.
    const std::optional<PlatformError> path = errorOf([] {
        WireVariant(ObjectAddress{QStringLiteral(":1.7"), QString()});
    });
    ASSERT_TRUE(path);
    EXPECT_EQ(path->number(), 5);
    EXPECT_EQ(path->description(),
              QStringLiteral("Invalid procedure call or argument: \"\" is not an object path"));

    const std::optional<PlatformError> name = errorOf([] {
        WireVariant(ObjectAddress{QString(), QStringLiteral("/a")});
    });
    ASSERT_TRUE(name);
    EXPECT_EQ(name->number(), 5);
    EXPECT_EQ(name->description(),
              QStringLiteral("Invalid procedure call or argument: \"\" is not a bus name"));
}

TEST(WireVariant, ObjectsTravelThroughTheirExporterAndImporter)
{
    const auto local = std::make_shared<Object>();
    const ObjectAddress address{QStringLiteral(":1.9"), QStringLiteral("/obj/3")};
    // The exporter is called with the object to be sent, and the address it returns is what the
    // value carries from then on.
    const WireVariant out = toWire(Variant(local), [&](const ObjectRef &object) {
        EXPECT_EQ(object, local);
        return address;
    });
    EXPECT_EQ(out.tag(), WireVariant::Tag::Object);
    EXPECT_EQ(out.address(), address);

    // A second object, different from local, proves that the result comes from the importer and is
    // not the original carried along.
    const auto proxy = std::make_shared<Object>();
    const Variant in = fromWire(out, [&](const ObjectAddress &where) {
        EXPECT_EQ(where, address);
        return ObjectRef(proxy);
    });
    EXPECT_EQ(in.toObject(), proxy);

    // Plain values and Nothing need neither.
    EXPECT_EQ(toWire(Variant(ObjectRef()), nullptr).tag(), WireVariant::Tag::Nothing);
    EXPECT_EQ(fromWire(WireVariant(Variant(7)), nullptr), Variant(7));
    // A real object without an exporter, or an address without an importer, gives a type mismatch
    // instead of a call through an empty function.
    EXPECT_EQ(errorNumberOf([&] { toWire(Variant(local), nullptr); }), 13);
    EXPECT_EQ(errorNumberOf([&] { fromWire(out, nullptr); }), 13);
}

TEST(BusNames, TheRulesOfDBus)
{
    EXPECT_TRUE(isValidObjectPath(QStringLiteral("/")));
    EXPECT_TRUE(isValidObjectPath(QStringLiteral("/twSnip/1_a")));
    // In turn: empty, no leading slash, a trailing slash, an empty element twice, and two
    // characters outside letters, digits and underscore.
    for (const char *path : {"", "a", "/a/", "//", "/a//b", "/a-b", "/a.b"})
        EXPECT_FALSE(isValidObjectPath(QString::fromLatin1(path))) << path;

    // Elements of a unique name, the kind that begins with a colon, may start with a digit; in
    // other bus names they may not, which is why 1a.b fails below.
    EXPECT_TRUE(isValidBusName(QStringLiteral(":1.42")));
    EXPECT_TRUE(isValidBusName(QStringLiteral("twSnipvault32.twSnip")));
    EXPECT_TRUE(isValidBusName(QStringLiteral("org.my-app.x")));
    // Apart from the digit rule, a bus name needs at least two elements, none of them empty, and
    // no spaces.
    for (const char *name : {"", "twSnip", "1a.b", "a..b", "a.b.", ":", "a.b c"})
        EXPECT_FALSE(isValidBusName(QString::fromLatin1(name))) << name;

    EXPECT_TRUE(isValidInterfaceName(QStringLiteral("twSnipvault32.QIexChange")));
    // The same text passes above as a bus name: the hyphen is allowed there but not in an
    // interface name.
    EXPECT_FALSE(isValidInterfaceName(QStringLiteral("org.my-app.x")));
    EXPECT_TRUE(isValidMemberName(QStringLiteral("let_Ex")));
    EXPECT_FALSE(isValidMemberName(QStringLiteral("1st")));
    // A member name is a single element, so a dot is refused here although an interface name
    // requires one.
    EXPECT_FALSE(isValidMemberName(QStringLiteral("a.b")));
}

} // namespace
