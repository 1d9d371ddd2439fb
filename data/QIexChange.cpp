#include "data/QIexChange.h"

#include "lib/ClearCollection.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/runtime/PlatformError.h"

namespace tw {

namespace {

// An omitted vbClear clears; Null reads as false, as in a condition. A value that is no boolean
// at all (a text such as "x") fails the test, and the failing step is skipped: nothing is cleared.
bool clears(const Variant &vbClear)
{
    if (vbClear.isMissing())
        return true;
    if (vbClear.isNull())
        return false;
    try {
        return vbClear.toBool();
    } catch (const PlatformError &) {
        return false;
    }
}

} // namespace

QIexChange::~QIexChange()
{
    ignoringErrors([this] { MakeEmpty(); });
}

Collection &QIexChange::entries()
{
    if (!m_entries)
        m_entries = std::make_unique<Collection>();
    return *m_entries;
}

std::int32_t QIexChange::Count() const
{
    return m_entries ? m_entries->count() : 0;
}

Variant QIexChange::getSlot(const QString &vsSlot, const Variant &vDefault, const Variant &vbClear)
{
    const Variant key(vsSlot);
    Variant result;
    try {
        result = entries().item(key);
    } catch (const PlatformError &error) {
        if (error.number() != Err::InvalidCall || vDefault.isMissing())
            return Variant();
        if (clears(vbClear))
            ignoringErrors([&] { entries().add(vDefault, vsSlot); });
        return vDefault;
    }
    if (clears(vbClear))
        ignoringErrors([&] { entries().remove(key); });
    return result;
}

void QIexChange::setSlot(const QString &vsSlot, const Variant &vValue)
{
    ignoringErrors([&] {
        try {
            entries().replace(Variant(vsSlot), vValue);
        } catch (const PlatformError &error) {
            if (error.number() != Err::InvalidCall)
                throw;
            entries().add(vValue, vsSlot);
        }
    });
}

void QIexChange::MakeEmpty()
{
    if (m_entries)
        ClearCollection(*m_entries);
}

void QIexChange::EmptySlot(const Variant &vsSlot)
{
    ignoringErrors([&] { entries().remove(vsSlot); });
}

} // namespace tw
