#include "lib/CenterForm.h"

#include "platform/dialogs/Form.h"
#include "platform/dialogs/TwipsScale.h"
#include "platform/runtime/ErrorPrompt.h"

#include <cstdint>

namespace tw {

namespace {

int halfRoundedToEven(int larger, int smaller)
{
    const std::int64_t difference = std::int64_t(larger) - smaller;
    std::int64_t half = difference / 2; // truncated towards zero
    const std::int64_t rest = difference % 2;
    // Exactly half-way: move away from zero only when that reaches the even neighbour.
    if (rest != 0 && half % 2 != 0)
        half += rest;
    return int(half);
}

} // namespace

TwipsPoint CenterForm(const TwipsSize &screen, const TwipsSize &dialog)
{
    return {halfRoundedToEven(screen.width, dialog.width),
            halfRoundedToEven(screen.height, dialog.height)};
}

void CenterForm(Form &form)
{
    ignoringErrors([&form] { form.move(CenterForm(primaryScreenTwips(), form.size())); });
}

} // namespace tw
