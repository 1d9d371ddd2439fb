#include "data/Slots.h"

#include "platform/runtime/PlatformError.h"

namespace tw {

std::array<Variant, 10> gSlots;

namespace {

Variant &cell(std::int16_t vnSlot)
{
    if (vnSlot < 1 || vnSlot > std::int16_t(gSlots.size()))
        throw PlatformError(Err::SubscriptOutOfRange);
    return gSlots[std::size_t(vnSlot - 1)];
}

} // namespace

void StoreSlot(std::int16_t vnSlot, const Variant &vValue)
{
    cell(vnSlot) = vValue;
}

Variant FetchSlot(std::int16_t vnSlot, const Variant &vbClear)
{
    Variant &slot = cell(vnSlot);
    Variant value = slot;
    // Null is not true, as in a condition: the cell keeps its value.
    if (!vbClear.isMissing() && !vbClear.isNull() && vbClear.toBool())
        slot = Variant();
    return value;
}

} // namespace tw
