#pragma once

namespace tw {

// Sizes and places on the screen, in twips (1440 to the inch), as the dialog tables give them.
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

} // namespace tw
