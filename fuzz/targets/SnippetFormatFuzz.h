#pragma once

// The checks that the three snippet-file fuzz targets share: the whole input is a file of one
// format (twsnip, VS Code, JetBrains).
//
// Invariants: reading raises no error but 321 (a file not in the format), and nothing but
// PlatformError; every snippet either becomes a block or is skipped with a reason; a block has
// id 0, parameter names exactly where it declares parameters, a template and the env 1 (our own
// format excepted, which keeps what the file says); what was read, written in the same format,
// reads again without error and with as many blocks; and a block that came in exactly and goes
// out exactly (no loss, no note) comes back as the same block.

#include "FuzzCheck.h"

#include "platform/runtime/PlatformError.h"
#include "tools/twsnip/formats/SnippetFormats.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <span>

namespace tw::fuzz {

inline QString describe(const CodeBlock &block)
{
    auto text = [](const CodeBlock::Text &t) {
        return t ? QStringLiteral("\"%1\"").arg(visible(*t)) : QStringLiteral("Null");
    };
    QString out = QStringLiteral("description %1 code %2 env %3 hasParams %4 module %5 names")
                      .arg(text(block.description), text(block.code),
                           block.env ? QString::number(*block.env) : QStringLiteral("Null"))
                      .arg(block.hasParams)
                      .arg(text(block.moduleName));
    for (const CodeBlock::Text &name : block.parNames)
        out += u' ' + text(name);
    out += QStringLiteral(" values");
    for (const CodeBlock::Text &value : block.lastValues)
        out += u' ' + text(value);
    return out;
}

inline snip::ImportedSnippets readChecked(snip::SnippetFormat format, QByteArrayView bytes,
                                          const char *what)
{
    try {
        return snip::readSnippets(format, bytes, QStringLiteral("fuzz"));
    } catch (const PlatformError &error) {
        check(error.number() == Err::InvalidFileFormat, what,
              QStringLiteral("%1 %2").arg(error.number()).arg(error.description()));
        throw;
    } catch (const std::exception &error) {
        fail("reading raises only PlatformError", QString::fromLocal8Bit(error.what()));
    }
}

inline void checkSnippetFile(snip::SnippetFormat format, const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    snip::ImportedSnippets read;
    try {
        read = readChecked(format, bytes, "a file that does not read raises 321, nothing else");
    } catch (const PlatformError &) {
        return;
    }
    for (const snip::SkippedSnippet &skipped : read.skipped)
        check(!skipped.reason.isEmpty(), "a skipped snippet has a reason", skipped.origin);

    std::vector<CodeBlock> blocks;
    for (const snip::ImportedBlock &imported : read.blocks) {
        const CodeBlock &block = imported.block;
        check(block.id == 0, "an imported block has no id yet", describe(block));
        if (format != snip::SnippetFormat::Twsnip) {
            check(block.code.has_value() && block.env == std::int16_t(1),
                  "a foreign snippet gives a template and env 1", describe(block));
            bool declared = false;
            for (const CodeBlock::Text &name : block.parNames)
                declared = declared || name.has_value();
            check(block.hasParams == declared, "Has params is set when a parameter is declared",
                  describe(block));
        }
        blocks.push_back(block);
    }

    std::vector<snip::SkippedSnippet> notes;
    const QByteArray written = snip::writeSnippets(format, blocks, &notes);
    snip::ImportedSnippets again;
    try {
        again = readChecked(format, written, "what was written reads again");
    } catch (const PlatformError &error) {
        fail("what was written reads again",
             QStringLiteral("%1\nwritten:\n%2").arg(error.description(), visible(written, 4000)));
    }
    check(again.blocks.size() == blocks.size() && again.skipped.empty(),
          "what was written reads again as as many blocks",
          QStringLiteral("%1 blocks, %2 read again, %3 skipped\nwritten:\n%4")
              .arg(blocks.size())
              .arg(again.blocks.size())
              .arg(again.skipped.size())
              .arg(visible(written, 4000)));

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!read.blocks[i].losses.isEmpty())
            continue;
        std::vector<snip::SkippedSnippet> blockNotes;
        const QByteArray one = snip::writeSnippets(format, std::span(&blocks[i], 1), &blockNotes);
        if (!blockNotes.empty())
            continue;
        const snip::ImportedSnippets back = readChecked(format, one, "one block reads again");
        check(back.blocks.size() == 1 && back.blocks[0].block == blocks[i],
              "a block read and written exactly comes back the same",
              QStringLiteral("read:    %1\nback:    %2\nwritten: %3")
                  .arg(describe(blocks[i]),
                       back.blocks.empty() ? QStringLiteral("nothing")
                                           : describe(back.blocks[0].block),
                       visible(one, 4000)));
    }
}

} // namespace tw::fuzz
