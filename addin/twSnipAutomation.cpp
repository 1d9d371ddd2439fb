// The automation interface of the connect class: its members by name, in interface order.
#include "addin/twSnip.h"

#include "data/QIexChange.h"
#include "platform/database/Database.h"

namespace tw {

namespace {

// One table serves every connect object: it is built on the first call and kept. Its handlers
// capture nothing and get the object as a parameter, so no entry may hold the state of one
// connection.
const MemberTable<twSnip> &members()
{
    using Args = std::vector<Variant>;
    static const MemberTable<twSnip> table = [] {
        MemberTable<twSnip> t;
        const QString exType = QStringLiteral("QIexChange");
        // Shared by PropertyLet and PropertySet, so both kinds of assignment replace the exchange
        // object alike. It reads a[0] without a size check and relies on the one argument its
        // entries ask for.
        auto assignEx = [](twSnip &s, Args &a) {
            s.setEx(objectArgument<QIexChange>(a[0]));
            return Variant();
        };
        t.add(QStringLiteral("Ex"), InvokeKind::PropertyGet, 0, 0, [](twSnip &s, Args &) {
             return Variant(ObjectRef(s.Ex()));
         }).describe({}, exType);
        t.add(QStringLiteral("Ex"), InvokeKind::PropertyLet, 1, 1, assignEx)
            .describe({{QStringLiteral("value"), exType}});
        t.add(QStringLiteral("Ex"), InvokeKind::PropertySet, 1, 1, assignEx)
            .describe({{QStringLiteral("value"), exType}});
        // A failure while connecting is shown in a message box and caught there, so the caller
        // gets an empty result either way.
        t.add(QStringLiteral("ConnectAddIn"), InvokeKind::Method, 1, 1, [](twSnip &s, Args &a) {
             s.ConnectAddIn(objectArgument<vbide::Application>(a[0]));
             return Variant();
         }).describe({{QStringLiteral("VBInst"), QStringLiteral("VBIDE.Application"), true}});
        // The mode has no effect on what is taken down.
        t.add(QStringLiteral("DisconnectAddIn"), InvokeKind::Method, 1, 1, [](twSnip &s, Args &a) {
             s.DisconnectAddIn(a[0].toInteger());
             return Variant();
         }).describe({{QStringLiteral("Mode"), QStringLiteral("Integer")}});
        t.add(QStringLiteral("LoadSettings"), InvokeKind::Method, 0, 0, [](twSnip &s, Args &) {
            s.LoadSettings();
            return Variant();
        });
        t.add(QStringLiteral("GetSetting"), InvokeKind::Method, 1, 1,
              [](twSnip &s, Args &a) { return s.GetSetting(a[0].toText()); })
            .describe({{QStringLiteral("vsSett"), QStringLiteral("String"), true}},
                      QStringLiteral("Variant"));
        // Tells only whether the last LoadSettings accepted the library's place. It stays true
        // when opening the database fails afterwards, so a caller that needs data must look at Db
        // too.
        t.add(QStringLiteral("InitOk"), InvokeKind::PropertyGet, 0, 0, [](twSnip &s, Args &) {
             return Variant(s.InitOk());
         }).describe({}, QStringLiteral("Boolean"));
        // After DisconnectAddIn this still gives the database object, closed but not released.
        t.add(QStringLiteral("Db"), InvokeKind::PropertyGet, 0, 0, [](twSnip &s, Args &) {
             return Variant(ObjectRef(s.Db()));
         }).describe({}, QStringLiteral("Database"));
        return t;
    }();
    return table;
}

} // namespace

QStringList twSnip::memberNames() const
{
    return members().names();
}

std::vector<MemberInfo> twSnip::memberInfo() const
{
    return members().info();
}

// Names, descriptions and calls come from the same table, so a member added there appears in all
// three.
Variant twSnip::invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args)
{
    return members().invoke(*this, member, kind, args);
}

} // namespace tw
