#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tw {

// One code block of the library as a value: a row of the code block table. A field that the
// table holds as Null is an empty optional, so that a block read and written back keeps every
// value as it was (Null and "" are different to the insertion and to the parameters dialog).
struct CodeBlock
{
    static constexpr int ParameterCount = 8;
    using Text = std::optional<QString>;

    std::int32_t id = 0; // the counter key; 0 until the engine assigns one
    Text description;
    Text code; // the template with its <#n#> placeholders and "@" indentation
    std::optional<std::int16_t> env = std::int16_t(1); // 1 for every listed block
    bool hasParams = false;
    std::array<Text, ParameterCount> parNames;   // parameter n is element n - 1; Null: none
    std::array<Text, ParameterCount> lastValues; // the values last entered for them
    Text moduleName;

    friend bool operator==(const CodeBlock &, const CodeBlock &) = default;
};

} // namespace tw
