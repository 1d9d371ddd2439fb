/*
 * Converts runtime values to and from the D-Bus structure "(yv)", a tag byte and a variant that
 * holds the payload. toWire sends live objects through an exporter that supplies their address,
 * and fromWire hands addresses to an importer; other values pass straight through WireVariant. The
 * streaming operators do the encoding. The reading one records a fault in the value instead of
 * throwing, and fromArgument turns that fault into a PlatformError. registerMetaTypes has to run
 * before Qt D-Bus can marshal these types.
 */
#include "platform/automation/dbus/WireVariant.h"

#include "platform/automation/dbus/BusNames.h"
#include "platform/automation/dbus/WireText.h"
#include "platform/runtime/PlatformError.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace tw {

namespace {

using Tag = WireVariant::Tag;

// Null for a tag outside the enumeration. describeTag passes the result on unchecked, so it is
// called only after the tag has proved known.
const char *tagName(quint8 tag)
{
    switch (Tag(tag)) {
    case Tag::Empty:
        return "Empty";
    case Tag::Null:
        return "Null";
    case Tag::Integer:
        return "Integer";
    case Tag::Long:
        return "Long";
    case Tag::Double:
        return "Double";
    case Tag::String:
        return "String";
    case Tag::Object:
        return "Object";
    case Tag::Missing:
        return "Missing";
    case Tag::Boolean:
        return "Boolean";
    case Tag::Nothing:
        return "Nothing";
    }
    return nullptr;
}

// The D-Bus type that the value of each tag has; empty for a tag we do not know.
QString expectedSignature(quint8 tag)
{
    // The four tags without a value still need a payload, because a D-Bus variant cannot be empty;
    // they carry a byte. Boolean shares the 16-bit integer with Integer, so only the tag tells
    // them apart.
    switch (Tag(tag)) {
    case Tag::Empty:
    case Tag::Null:
    case Tag::Missing:
    case Tag::Nothing:
        return QStringLiteral("y");
    case Tag::Integer:
    case Tag::Boolean:
        return QStringLiteral("n");
    case Tag::Long:
        return QStringLiteral("i");
    case Tag::Double:
        return QStringLiteral("d");
    case Tag::String:
        return QStringLiteral("s");
    case Tag::Object:
        return QStringLiteral("(so)");
    }
    return {};
}

QString signatureOf(const QVariant &value)
{
    // Qt leaves a structure or an array of a custom type inside a variant undecoded, as a
    // QDBusArgument that knows its own signature. Basic types arrive decoded and are looked up by
    // their meta type; one without a D-Bus signature gives "?".
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qvariant_cast<QDBusArgument>(value).currentSignature();
    const char *signature = QDBusMetaType::typeToSignature(value.metaType());
    return signature ? QString::fromLatin1(signature) : QStringLiteral("?");
}

// The runtime's error for a type of its own that it cannot take.
constexpr int kUnsupportedType = 458;

// The runtime's types that this runtime has no value for, and what a client sends instead.
struct UnsupportedTag
{
    quint8 tag;
    const char *name;
    // Completes the sentence "send ..." in the error message.
    const char *instead;
};
// operator>> looks here before it checks the payload, so a listed tag gives error 458 whatever it
// carries. A type that gains support must leave this table as well as enter the switches.
constexpr UnsupportedTag unsupportedTags[] = {
    {4, "Single", "a Double, tag 5"},
    {6, "Currency", "a Double, tag 5, or a String, tag 8"},
    {7, "Date", "a String, tag 8"},
    {17, "Byte", "an Integer, tag 2"},
};

const UnsupportedTag *unsupportedTag(quint8 tag)
{
    for (const UnsupportedTag &known : unsupportedTags) {
        if (known.tag == tag)
            return &known;
    }
    return nullptr;
}

QString malformed(const QString &fault)
{
    return QStringLiteral("Type mismatch: malformed automation value (%1)").arg(fault);
}

// Requires a tag that tagName knows.
QString describeTag(quint8 tag)
{
    return QStringLiteral("tag %1, %2").arg(tag).arg(QString::fromLatin1(tagName(tag)));
}

PlatformError invalidArgument(const QString &what)
{
    return PlatformError(Err::InvalidCall,
                         QStringLiteral("Invalid procedure call or argument: %1").arg(what));
}

} // namespace

// Takes every value but a live object, which has no form of its own on the wire and must go
// through toWire. An object variable that holds no object becomes Nothing.
WireVariant::WireVariant(const Variant &value) : m_value(value)
{
    switch (value.type()) {
    case Variant::Type::Empty:
        m_tag = Tag::Empty;
        break;
    case Variant::Type::Null:
        m_tag = Tag::Null;
        break;
    case Variant::Type::Missing:
        m_tag = Tag::Missing;
        break;
    case Variant::Type::Boolean:
        m_tag = Tag::Boolean;
        break;
    case Variant::Type::Integer:
        m_tag = Tag::Integer;
        break;
    case Variant::Type::Long:
        m_tag = Tag::Long;
        break;
    case Variant::Type::Double:
        m_tag = Tag::Double;
        break;
    case Variant::Type::String:
        m_tag = Tag::String;
        break;
    case Variant::Type::Object:
        if (value.toObject())
            throw PlatformError(Err::TypeMismatch,
                                QStringLiteral("Type mismatch: an object travels by its address"));
        m_tag = Tag::Nothing;
        break;
    }
}

// The checks read m_address because `address` has already been moved from. m_value is set to a
// null reference, as the object itself is known only by its address.
WireVariant::WireVariant(ObjectAddress address)
    : m_tag(Tag::Object), m_value(ObjectRef()), m_address(std::move(address))
{
    if (!isValidBusName(m_address.busName))
        throw invalidArgument(QStringLiteral("\"%1\" is not a bus name").arg(m_address.busName));
    if (!isValidObjectPath(m_address.path))
        throw invalidArgument(QStringLiteral("\"%1\" is not an object path").arg(m_address.path));
}

QString WireVariant::signature()
{
    return QStringLiteral("(yv)");
}

// An array of unsigned 16-bit integers, the second payload form of a String.
QString WireVariant::codeUnitsSignature()
{
    return QStringLiteral("aq");
}

// Ties the streaming operators to the types. Until this has run, Qt D-Bus has no signature for
// either and cannot put them into a message.
void WireVariant::registerMetaTypes()
{
    qDBusRegisterMetaType<ObjectAddress>();
    qDBusRegisterMetaType<WireVariant>();
}

QVariant WireVariant::toArgument() const
{
    return QVariant::fromValue(*this);
}

WireVariant WireVariant::fromArgument(const QVariant &argument)
{
    // An argument that already holds a WireVariant needs no decoding.
    if (argument.metaType() == QMetaType::fromType<WireVariant>())
        return argument.value<WireVariant>();
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>())
        throw PlatformError(Err::TypeMismatch,
                            malformed(QStringLiteral("D-Bus type '%1' instead of '%2'")
                                          .arg(signatureOf(argument), signature())));
    // The shape is checked before anything is extracted, so a wrong type is reported by its
    // signature and not read as a structure.
    const QDBusArgument wire = qvariant_cast<QDBusArgument>(argument);
    if (wire.currentType() != QDBusArgument::StructureType ||
        wire.currentSignature() != signature())
        throw PlatformError(Err::TypeMismatch,
                            malformed(QStringLiteral("D-Bus type '%1' instead of '%2'")
                                          .arg(wire.currentSignature(), signature())));
    WireVariant value;
    wire >> value;
    // The streaming operator has no way to return failure, so it leaves the text in m_fault. A
    // fault number of 0 stands for TypeMismatch; operator>> sets another one only for unsupported
    // types.
    if (!value.m_fault.isEmpty())
        throw PlatformError(value.m_faultNumber != 0 ? value.m_faultNumber : Err::TypeMismatch,
                            value.m_fault);
    return value;
}

QDBusArgument &operator<<(QDBusArgument &argument, const WireVariant &value)
{
    QVariant inner;
    switch (value.m_tag) {
    case Tag::Empty:
    case Tag::Null:
    case Tag::Missing:
    case Tag::Nothing:
        // A fixed placeholder; the reading side refuses any other byte.
        inner = QVariant::fromValue(uchar(0));
        break;
    case Tag::Integer:
    case Tag::Boolean:
        // For a Boolean the reading side accepts only -1 and 0, so toInteger has to give -1 for
        // True.
        inner = QVariant::fromValue(qint16(value.m_value.toInteger()));
        break;
    case Tag::Long:
        inner = QVariant::fromValue(qint32(value.m_value.toLong()));
        break;
    case Tag::Double:
        inner = QVariant::fromValue(value.m_value.toDouble());
        break;
    case Tag::String: {
        const QString text = value.m_value.toText();
        // Text with U+0000 or an unpaired surrogate goes out as its UTF-16 code units instead: "A"
        // followed by U+0000 is sent as the array 65, 0. Nothing is lost, unlike with the escapes
        // used for error messages.
        if (fitsDBusString(text)) {
            inner = QVariant::fromValue(text);
        } else {
            const QList<quint16> units(text.utf16(), text.utf16() + text.size());
            inner = QVariant::fromValue(units);
        }
        break;
    }
    case Tag::Object:
        inner = QVariant::fromValue(value.m_address);
        break;
    }
    argument.beginStructure();
    // The exact C++ types fix the signature: uchar marshals as "y" and QDBusVariant as "v".
    argument << uchar(value.m_tag) << QDBusVariant(inner);
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, WireVariant &value)
{
    // Clears whatever the caller's value held, an earlier fault included. On each early return
    // below only the fault fields are set, and the tag and value keep their defaults.
    value = WireVariant();
    // fromArgument makes the same check, but Qt can also call this operator directly, for instance
    // while it decodes a list of these values.
    if (argument.currentType() != QDBusArgument::StructureType ||
        argument.currentSignature() != WireVariant::signature()) {
        value.m_fault = malformed(QStringLiteral("D-Bus type '%1' instead of '%2'")
                                      .arg(argument.currentSignature(), WireVariant::signature()));
        return argument;
    }
    uchar tag = 0;
    QDBusVariant wrapped;
    argument.beginStructure();
    argument >> tag >> wrapped;
    argument.endStructure();

    const QVariant inner = wrapped.variant();
    // Must come before expectedSignature, which would call such a tag unknown and lose the hint
    // about what to send.
    if (const UnsupportedTag *unsupported = unsupportedTag(tag)) {
        value.m_faultNumber = kUnsupportedType;
        value.m_fault =
            QStringLiteral("%1 (tag %2, %3, is not supported; send %4)")
                .arg(PlatformError::standardDescription(kUnsupportedType))
                .arg(tag)
                .arg(QLatin1String(unsupported->name), QLatin1String(unsupported->instead));
        return argument;
    }
    const QString expected = expectedSignature(tag);
    if (expected.isEmpty()) {
        value.m_fault = malformed(QStringLiteral("unknown tag %1").arg(tag));
        return argument;
    }
    const QString actual = signatureOf(inner);
    // Only a String has two valid payload types, "s" and "aq".
    const bool codeUnits = Tag(tag) == Tag::String && actual == WireVariant::codeUnitsSignature();
    // Types must match exactly, with no widening: an Integer, tag 2, that carries "i" is refused
    // even if its number would fit in 16 bits.
    if (actual != expected && !codeUnits) {
        value.m_fault =
            malformed(QStringLiteral("%1, carries D-Bus type '%2' instead of '%3'")
                          .arg(describeTag(tag), actual,
                               Tag(tag) == Tag::String ? expected + QStringLiteral("' or '") +
                                                             WireVariant::codeUnitsSignature()
                                                       : expected));
        return argument;
    }

    switch (Tag(tag)) {
    case Tag::Empty:
    case Tag::Null:
    case Tag::Missing:
    case Tag::Nothing:
        // The type is right by now, but a byte other than 0 still counts as malformed.
        if (inner.value<uchar>() != 0) {
            value.m_fault = malformed(QStringLiteral("%1, carries %2 instead of 0")
                                          .arg(describeTag(tag))
                                          .arg(inner.value<uchar>()));
            return argument;
        }
        value.m_tag = Tag(tag);
        value.m_value = Tag(tag) == Tag::Null      ? Variant::null()
                        : Tag(tag) == Tag::Missing ? Variant::missing()
                        : Tag(tag) == Tag::Nothing ? Variant(ObjectRef())
                                                   : Variant();
        break;
    case Tag::Integer:
        value.m_tag = Tag::Integer;
        value.m_value = Variant(inner.value<qint16>());
        break;
    case Tag::Boolean: {
        const qint16 flag = inner.value<qint16>();
        // A sender that writes True as 1 gets a fault here; the value is not taken as True.
        if (flag != -1 && flag != 0) {
            value.m_fault = malformed(QStringLiteral("%1, carries %2 instead of -1 or 0")
                                          .arg(describeTag(tag))
                                          .arg(flag));
            return argument;
        }
        value.m_tag = Tag::Boolean;
        value.m_value = Variant(flag != 0);
        break;
    }
    case Tag::Long:
        value.m_tag = Tag::Long;
        value.m_value = Variant(inner.value<qint32>());
        break;
    case Tag::Double:
        value.m_tag = Tag::Double;
        value.m_value = Variant(inner.value<double>());
        break;
    case Tag::String:
        value.m_tag = Tag::String;
        if (codeUnits) {
            QList<quint16> units;
            qvariant_cast<QDBusArgument>(inner) >> units;
            // The explicit length keeps text after a U+0000, and the QString copies the units
            // before the list goes out of scope. The units are not checked for paired surrogates,
            // since carrying unpaired ones is what this form is for.
            value.m_value =
                Variant(QString(reinterpret_cast<const QChar *>(units.constData()), units.size()));
        } else {
            value.m_value = Variant(inner.value<QString>());
        }
        break;
    case Tag::Object: {
        ObjectAddress address;
        qvariant_cast<QDBusArgument>(inner) >> address;
        // Only the bus name needs a check: it travels as a plain string, while the path has the
        // D-Bus type "o", whose syntax the protocol itself enforces.
        if (!isValidBusName(address.busName)) {
            value.m_fault = malformed(QStringLiteral("%1, \"%2\" is not a bus name")
                                          .arg(describeTag(tag), address.busName));
            return argument;
        }
        value.m_tag = Tag::Object;
        // As in the constructor from an address, the value is a null reference; fromWire builds
        // the real object from m_address.
        value.m_value = Variant(ObjectRef());
        value.m_address = address;
        break;
    }
    }
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectAddress &address)
{
    // Registration marshals a default-constructed address to learn the signature, and libdbus
    // aborts on an empty path: an invalid path goes out as the root. WireVariant never holds one.
    const QString path = isValidObjectPath(address.path) ? address.path : QStringLiteral("/");
    argument.beginStructure();
    argument << address.busName << QDBusObjectPath(path);
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectAddress &address)
{
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> address.busName >> path;
    argument.endStructure();
    address.path = path.path();
    return argument;
}

WireVariant toWire(const Variant &value, const ObjectExporter &exportObject)
{
    // Nothing is an object type without an object, so it skips the exporter and goes out under its
    // own tag.
    if (value.isObject() && value.toObject()) {
        if (!exportObject)
            throw PlatformError(Err::TypeMismatch,
                                QStringLiteral("Type mismatch: no way to pass an object here"));
        // The constructor checks the exported address and throws InvalidCall for a bad bus name or
        // path.
        return WireVariant(exportObject(value.toObject()));
    }
    return WireVariant(value);
}

Variant fromWire(const WireVariant &value, const ObjectImporter &importObject)
{
    // Plain values and Nothing need no importer, so a caller that expects no objects may pass an
    // empty one.
    if (!value.isObjectReference())
        return value.value();
    if (!importObject)
        throw PlatformError(Err::TypeMismatch,
                            QStringLiteral("Type mismatch: no way to receive an object here"));
    return Variant(importObject(value.address()));
}

QString debugText(const WireVariant &value)
{
    // An address is printed from its own fields, because value() would show only the null
    // reference kept beside it.
    if (value.isObjectReference())
        return QStringLiteral("Object(%1 %2)").arg(value.address().busName, value.address().path);
    return debugText(value.value());
}

} // namespace tw
