#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <cstdint>

namespace tw::test {

// One row of the code block table as a test writes it; fields left alone are Null.
struct Block
{
    QString description;
    Variant code = Variant::null();
    std::array<Variant, 8> pars = nulls();     // par1 ... par8
    std::array<Variant, 8> lastVals = nulls(); // last par1 val ... last par8 val
    Variant moduleName = Variant::null();
    std::int16_t env = 1;

    static std::array<Variant, 8> nulls();
};

// A code block library in `folder` (with its trailing separator) that holds only the blocks a
// test adds.
class BlockLibrary
{
public:
    explicit BlockLibrary(QString folder);

    const QString &folder() const { return m_folder; }
    QString path() const;

    // Adds the block and gives its key.
    std::int32_t add(const Block &block) const;
    // The field of the row `idCode` as the file holds it now, read on a connection of its own.
    Variant field(std::int32_t idCode, const QString &name) const;
    void execute(const QString &sql) const;

private:
    QString m_folder;
};

} // namespace tw::test
