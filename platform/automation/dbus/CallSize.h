#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tw {

// The most text one call or answer may carry between processes, in UTF-8 bytes: 32 MiB, what a
// bus without a configuration of its own (the system bus) lets through in one message.
inline constexpr std::int64_t kMaxCallTextBytes = 32 * 1024 * 1024;

// The text that `values` carry, in UTF-8 bytes.
std::int64_t textBytes(const std::vector<Variant> &values);

// Raises 5 when `values` carry more text than a call may; `what` names the call
// ("the call of twSnipvault32.QIexChange.setSlot").
void checkCallSize(const std::vector<Variant> &values, const QString &what);

} // namespace tw
