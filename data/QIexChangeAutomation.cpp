// The automation interface of QIexChange: its members by name, in interface order.
#include "data/QIexChange.h"

namespace tw {

namespace {

const MemberTable<QIexChange> &members()
{
    using Args = std::vector<Variant>;
    static const MemberTable<QIexChange> table = [] {
        MemberTable<QIexChange> t;
        const QString string = QStringLiteral("String");
        const QString variant = QStringLiteral("Variant");
        t.add(QStringLiteral("Count"), InvokeKind::PropertyGet, 0, 0, [](QIexChange &x, Args &) {
             return Variant(x.Count());
         }).describe({}, QStringLiteral("Long"));
        t.add(QStringLiteral("getSlot"), InvokeKind::Method, 1, 3,
              [](QIexChange &x, Args &a) { return x.getSlot(a[0].toText(), a[1], a[2]); })
            .describe({{QStringLiteral("vsSlot"), string},
                       {QStringLiteral("vDefault"), variant, true},
                       {QStringLiteral("vbClear"), variant, false, true}},
                      variant);
        t.add(QStringLiteral("setSlot"), InvokeKind::Method, 2, 2, [](QIexChange &x, Args &a) {
             x.setSlot(a[0].toText(), a[1]);
             return Variant();
         }).describe({{QStringLiteral("vsSlot"), string}, {QStringLiteral("vValue"), variant}});
        t.add(QStringLiteral("MakeEmpty"), InvokeKind::Method, 0, 0, [](QIexChange &x, Args &) {
            x.MakeEmpty();
            return Variant();
        });
        t.add(QStringLiteral("EmptySlot"), InvokeKind::Method, 1, 1, [](QIexChange &x, Args &a) {
             x.EmptySlot(a[0]);
             return Variant();
         }).describe({{QStringLiteral("vsSlot"), variant, true}});
        return t;
    }();
    return table;
}

} // namespace

QStringList QIexChange::memberNames() const
{
    return members().names();
}

std::vector<MemberInfo> QIexChange::memberInfo() const
{
    return members().info();
}

Variant QIexChange::invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args)
{
    return members().invoke(*this, member, kind, args);
}

} // namespace tw
