#pragma once

#include "platform/runtime/Variant.h"

#include <QDBusArgument>
#include <QMetaType>
#include <QString>

#include <functional>

namespace tw {

// Where an automation object lives: the bus name of the process that owns it and its path there.
struct ObjectAddress
{
    QString busName;
    QString path;

    friend bool operator==(const ObjectAddress &, const ObjectAddress &) = default;
};

// A Variant as it travels on D-Bus, the D-Bus struct "(yv)": a tag byte that says what the value
// is, and the value in a D-Bus variant. The tags are the runtime's VarType numbers where it has
// one, so that Empty, Null and an omitted optional argument stay apart:
//
//   tag  kind      value            tag  kind      value
//     0  Empty     y 0                8  String    s, or aq (below)
//     1  Null      y 0                9  Object    (so) owner's bus name, object path
//     2  Integer   n                 10  Missing   y 0 (the runtime's marker is an Error value)
//     3  Long      i                 11  Boolean   n, -1 true or 0 false
//     5  Double    d                137  Nothing   y 0 (Object's tag with the high bit: no object)
//
// A String that a D-Bus string cannot hold (U+0000, an unpaired surrogate) travels as its UTF-16
// code units, `aq`, so that it arrives exactly; every other String as `s`. The runtime's Single
// (4), Currency (6), Date (7) and Byte (17) are refused as error 458, naming the type. Anything
// else (an unknown tag, a value of another D-Bus type, a Boolean other than -1 or 0, an invalid
// bus name or path) is malformed and read as error 13 with a description of the fault.
class WireVariant
{
public:
    enum class Tag : quint8 {
        Empty = 0,
        Null = 1,
        Integer = 2,
        Long = 3,
        Double = 5,
        String = 8,
        Object = 9,
        Missing = 10,
        Boolean = 11,
        Nothing = 0x89,
    };

    WireVariant() = default; // Empty
    // A value that travels as it is; error 13 for a live object, which travels by its address
    // (see toWire). Nothing is allowed.
    explicit WireVariant(const Variant &value);
    // A reference to an object; error 5 when the bus name or the path is not valid on D-Bus.
    explicit WireVariant(ObjectAddress address);

    Tag tag() const noexcept { return m_tag; }
    bool isObjectReference() const noexcept { return m_tag == Tag::Object; }
    // The value for every tag but Object (Nothing is an Object Variant without an object).
    const Variant &value() const noexcept { return m_value; }
    // The object's address for the Object tag, empty otherwise.
    const ObjectAddress &address() const noexcept { return m_address; }

    // The value of an argument of a received message (or of one built locally): error 13
    // describing the fault for malformed input.
    static WireVariant fromArgument(const QVariant &argument);
    // As an argument of a message to send.
    QVariant toArgument() const;

    // The D-Bus signature of a value: "(yv)".
    static QString signature();
    // The D-Bus signature of a String's text that a D-Bus string cannot hold: "aq".
    static QString codeUnitsSignature();
    // Registers the types with Qt D-Bus; call before the first message is built or read.
    static void registerMetaTypes();

    friend bool operator==(const WireVariant &, const WireVariant &) = default;

private:
    friend QDBusArgument &operator<<(QDBusArgument &argument, const WireVariant &value);
    friend const QDBusArgument &operator>>(const QDBusArgument &argument, WireVariant &value);

    Tag m_tag = Tag::Empty;
    Variant m_value;
    ObjectAddress m_address;
    QString m_fault;       // set by reading malformed input; fromArgument raises it
    int m_faultNumber = 0; // the error the fault raises; 0 for a malformed value's 13
};

QDBusArgument &operator<<(QDBusArgument &argument, const WireVariant &value);
const QDBusArgument &operator>>(const QDBusArgument &argument, WireVariant &value);
QDBusArgument &operator<<(QDBusArgument &argument, const ObjectAddress &address);
const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectAddress &address);

// A Variant with live objects to and from the wire: `exportObject` gives the address at which an
// object of this process is reached, `importObject` the object (a proxy) for an address.
using ObjectExporter = std::function<ObjectAddress(const ObjectRef &object)>;
using ObjectImporter = std::function<ObjectRef(const ObjectAddress &address)>;
WireVariant toWire(const Variant &value, const ObjectExporter &exportObject);
Variant fromWire(const WireVariant &value, const ObjectImporter &importObject);

// For test output and logging.
QString debugText(const WireVariant &value);

} // namespace tw

Q_DECLARE_METATYPE(tw::WireVariant)
Q_DECLARE_METATYPE(tw::ObjectAddress)
