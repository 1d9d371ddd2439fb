// Reading a block's values back out of edited text: the input is a template and the text, split
// at the first byte 0x01 (UTF-8 both).
//
// Invariants: the match ends (its work is bounded); values come only for placeholders the
// template has, and none holds a line end; text made by filling the template with plain values
// reads back as those values when it reads in one way at all.

#include "FuzzCheck.h"

#include "data/BlockFilling.h"
#include "template/TemplateSyntax.h"
#include "tools/twsnip/lsp/TemplateMatch.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

using namespace tw;
using namespace tw::snip::lsp;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\x01');
    const QString code = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString text = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));
    if (code.size() > 2000)
        return 0;

    const std::optional<MatchedValues> values = matchTemplate(code, text);
    if (values) {
        for (std::size_t n = 0; n < values->size(); ++n) {
            const std::optional<QString> &value = (*values)[n];
            if (!value)
                continue;
            fuzz::check(code.contains(QStringLiteral("<#%1").arg(n + 1)), "a value for a placeholder the template has",
                        fuzz::visible(code));
            fuzz::check(!value->contains(u'\r') && !value->contains(u'\n'), "no line end in a value",
                        fuzz::visible(*value));
        }
    }

    // The template filled with short plain values reads back as them, or not at all.
    BlockFilling::Values filled;
    for (std::size_t n = 0; n < filled.size(); ++n)
        filled[n] = Variant(QStringLiteral("v%1").arg(n + 1));
    QString made;
    try {
        made = BlockFilling::processedText(code, filled);
    } catch (...) {
        return 0; // a template the filling refuses has nothing to read back
    }
    if (made.contains(QChar(u'\0')))
        return 0;
    if (const std::optional<MatchedValues> back = matchTemplate(code, made)) {
        for (std::size_t n = 0; n < back->size(); ++n) {
            if ((*back)[n])
                fuzz::check(*(*back)[n] == filled[n].toText(), "the values read back",
                            fuzz::visible(code) + QStringLiteral(" -> ") + fuzz::visible(*(*back)[n]));
        }
    }
    return 0;
}
