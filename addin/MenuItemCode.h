#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace tw {

// The add-in's menu items by item code: the code is what a handler receives.
namespace MenuItemCode {
inline constexpr std::int16_t InsertCode = 1;
inline constexpr std::int16_t CodeBlocks = 2;
inline constexpr std::int16_t Options = 3;
inline constexpr std::int16_t About = 4;
inline constexpr std::int16_t Count = 4;

inline QString caption(std::int16_t code)
{
    switch (code) {
    case InsertCode:
        return QStringLiteral("Insert Code...");
    case CodeBlocks:
        return QStringLiteral("CodeBlocks...");
    case Options:
        return QStringLiteral("Options...");
    case About:
        return QStringLiteral("About...");
    default:
        return {};
    }
}
} // namespace MenuItemCode

} // namespace tw
