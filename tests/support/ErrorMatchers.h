#pragma once

#include "platform/runtime/PlatformError.h"

#include <gtest/gtest.h>

#include <optional>

namespace tw::test {

// Runs `statement` and gives the PlatformError it raised, or nothing (a test failure) when it
// raised none.
template <typename Statement> std::optional<PlatformError> errorOf(Statement &&statement)
{
    try {
        statement();
    } catch (const PlatformError &error) {
        return error;
    }
    ADD_FAILURE() << "no error was raised";
    return std::nullopt;
}

template <typename Statement> int errorNumberOf(Statement &&statement)
{
    const std::optional<PlatformError> error = errorOf(std::forward<Statement>(statement));
    return error ? error->number() : 0;
}

// The number of the PlatformError that `statement` raised, 0 when it raised none.
template <typename Statement> int raisedErrorNumber(Statement &&statement)
{
    try {
        statement();
    } catch (const PlatformError &error) {
        return error.number();
    }
    return 0;
}

} // namespace tw::test
