#pragma once

#include "platform/runtime/Variant.h"

#include <array>
#include <cstdint>

namespace tw {

// Ten cells, 1 to 10, through which one dialog hands a value to the next (the chosen block's key
// travels from the Insert Code dialog to the parameters dialog in cell 1). Empty at start.
extern std::array<Variant, 10> gSlots;

// Cell `vnSlot` = `vValue`; error 9 outside 1..10.
void StoreSlot(std::int16_t vnSlot, const Variant &vValue);
// The value of cell `vnSlot`; a true `vbClear` empties the cell after reading (a Null one does
// not). Error 9 outside 1..10.
Variant FetchSlot(std::int16_t vnSlot, const Variant &vbClear = Variant::missing());

} // namespace tw
