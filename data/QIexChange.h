#pragma once

#include "platform/automation/Collection.h"
#include "platform/automation/Dispatch.h"
#include "platform/runtime/Variant.h"

#include <memory>

namespace tw {

// A keyed collection of values for automation clients: keys without regard to case, entries in
// the order they were added. The system itself never fills or reads one.
class QIexChange : public DispatchObject
{
public:
    ~QIexChange() override;

    QStringList memberNames() const override;
    std::vector<MemberInfo> memberInfo() const override;
    QString interfaceName() const override { return QStringLiteral("twSnipvault32.QIexChange"); }
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override;

    std::int32_t Count() const;
    // The entry under `vsSlot`. A true or omitted `vbClear` takes a present entry out, and leaves
    // `vDefault` behind for a key that was not there (unless `vDefault` is missing).
    Variant getSlot(const QString &vsSlot, const Variant &vDefault,
                    const Variant &vbClear = Variant::missing());
    void setSlot(const QString &vsSlot, const Variant &vValue);
    void MakeEmpty();
    // Removes the entry under a key, or at a position when `vsSlot` is a number; quiet when absent.
    void EmptySlot(const Variant &vsSlot);

private:
    Collection &entries();

    std::unique_ptr<Collection> m_entries; // created on first use
};

} // namespace tw
