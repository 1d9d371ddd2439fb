/*
 * Gives the snippet format tests a way to compare an imported block with what its conversion
 * should yield, and to load sample files. A test describes the result as Expected and passes it to
 * expectBlock, which checks the block field by field and then its losses. PrintTo makes failed
 * comparisons of whole blocks readable.
 */
#pragma once

#include "support/QStringPrinter.h"
#include "tools/twsnip/formats/SnippetFormats.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace tw {

// Must stay in a namespace that googletest's argument-dependent lookup reaches. Null prints
// without quotes, so it can be told from an empty text, which prints as "". The id is not printed.
inline void PrintTo(const CodeBlock &block, std::ostream *out)
{
    auto text = [](const CodeBlock::Text &t) {
        return t ? "\"" + t->toStdString() + "\"" : std::string("Null");
    };
    *out << "{description " << text(block.description) << ", code " << text(block.code) << ", env "
         << (block.env ? std::to_string(*block.env) : std::string("Null")) << ", hasParams "
         << block.hasParams << ", names";
    for (const CodeBlock::Text &name : block.parNames)
        *out << ' ' << text(name);
    *out << ", values";
    for (const CodeBlock::Text &value : block.lastValues)
        *out << ' ' << text(value);
    *out << ", module " << text(block.moduleName) << '}';
}

namespace snip::test {

// What one conversion of a snippet body should give.
struct Expected
{
    // The defaults describe an exact conversion without parameters, so such a case needs only its
    // code.
    Expected(QString c, QStringList n = {}, std::vector<std::optional<QString>> v = {},
             std::optional<QString> m = std::nullopt, QStringList hints = {})
        : code(std::move(c)), names(std::move(n)), values(std::move(v)), moduleName(std::move(m)),
          lossHints(std::move(hints))
    {}
    QString code;
    QStringList names;                          // parameter n is element n - 1
    std::vector<std::optional<QString>> values; // as many as names
    std::optional<QString> moduleName;
    QStringList lossHints; // each loss holds its hint, in order; none: exact
};

inline void expectBlock(const ImportedBlock &imported, const Expected &expected)
{
    const CodeBlock &block = imported.block;
    EXPECT_EQ(block.code, expected.code);
    // Walks all slots of the block, not just the expected names, so a parameter set beyond them
    // fails too.
    for (std::size_t i = 0; i < block.parNames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "parameter " << i + 1);
        if (i < std::size_t(expected.names.size())) {
            EXPECT_EQ(block.parNames[i], expected.names[qsizetype(i)]);
            // at() throws if a case gives fewer values than names, which fails the test.
            EXPECT_EQ(block.lastValues[i], expected.values.at(i));
        } else {
            EXPECT_EQ(block.parNames[i], std::nullopt);
            EXPECT_EQ(block.lastValues[i], std::nullopt);
        }
    }
    EXPECT_EQ(block.hasParams, !expected.names.isEmpty());
    EXPECT_EQ(block.moduleName, expected.moduleName);
    EXPECT_EQ(block.env, std::optional<std::int16_t>(1));
    EXPECT_EQ(block.id, 0);
    // The loop below indexes both lists together, so a differing count must end the check here.
    ASSERT_EQ(imported.losses.size(), expected.lossHints.size())
        << imported.losses.join(u'\n').toStdString();
    for (qsizetype i = 0; i < imported.losses.size(); ++i)
        EXPECT_TRUE(imported.losses[i].contains(expected.lossHints[i]))
            << imported.losses[i].toStdString() << " lacks " << expected.lossHints[i].toStdString();
}

inline std::vector<CodeBlock> blocksOf(const ImportedSnippets &snippets)
{
    std::vector<CodeBlock> blocks;
    for (const ImportedBlock &imported : snippets.blocks)
        blocks.push_back(imported.block);
    return blocks;
}

inline QByteArray sampleFile(const QString &name)
{
    QFile file(QStringLiteral(TW_SNIPPETS_DIR "/") + name);
    // A file that does not open fails the test without stopping it; the caller then gets an empty
    // array.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << name.toStdString();
    return file.readAll();
}

} // namespace snip::test
} // namespace tw
