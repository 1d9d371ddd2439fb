#pragma once

namespace tw {

// Sizes and places on the screen, in twips.
struct TwipsSize
{
    int width = 0;
    int height = 0;
};

struct TwipsPoint
{
    int left = 0;
    int top = 0;

    friend bool operator==(const TwipsPoint &, const TwipsPoint &) = default;
};

// Where a dialog of size `dialog` stands when centred on a screen of size `screen`: half the
// difference on each axis, negative for a dialog larger than the screen. A half twip is rounded
// to even, as the runtime stores a fractional value in a whole-number property.
TwipsPoint CenterForm(const TwipsSize &screen, const TwipsSize &dialog);

} // namespace tw
