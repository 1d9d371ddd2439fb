/*
 * Makes up code blocks to fill benchmark libraries with. A block's number seeds a random generator
 * of its own, whose draws choose words from fixed lists for the description, the parameters and a
 * comment in the template. Nothing is kept between calls, so a block doesn't depend on which
 * others were made before it.
 */
#pragma once

#include "data/CodeBlock.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <random>

namespace tw::bench {

namespace realistic {
constexpr std::array kVerbs{"Read", "Write", "Validate", "Format", "Open",  "Close", "Load",
                            "Save", "Sort",  "Find",     "Copy",   "Clear", "Count", "Parse"};
constexpr std::array kThings{"customer record", "order line", "text file",    "recordset",
                             "collection",      "array",      "form caption", "registry key",
                             "INI section",     "date range", "invoice",      "grid row",
                             "combo box",       "error log"};
constexpr std::array kKinds{"Sub",           "Function",    "Property Get", "loop",
                            "error handler", "Select Case", "With block"};
constexpr std::array kNames{"Name",  "Count", "Index",  "Value", "Caption", "Owner",
                            "Items", "Path",  "Result", "Limit", "Key",     "Row"};
constexpr std::array kTypes{"String", "Long",    "Integer", "Variant",
                            "Double", "Boolean", "Object",  "Date"};
} // namespace realistic

// A block as users write them: a description that names what it does (unique by its number),
// a template of about 200 characters with placeholders, "@" indents and a module name, and
// names and last values for the parameters it uses. One in fifty is hidden (env 0).
inline CodeBlock realisticBlock(int n)
{
    using namespace realistic;
    // The cast comes first so that the product wraps as unsigned instead of overflowing an int;
    // the multiplier is odd, so different numbers give different seeds.
    std::mt19937 random(std::uint32_t(n) * 2654435761U);
    // Each pick advances the shared generator, so adding or removing one changes what is drawn
    // after it.
    const auto pick = [&random](const auto &words) {
        return QString::fromUtf8(words[random() % words.size()]);
    };
    CodeBlock block;
    block.description =
        QStringLiteral("%1 %2 (%3) #%4").arg(pick(kVerbs), pick(kThings), pick(kKinds)).arg(n);
    // One to four: a draw of 7 gives 1 + 3 = 4.
    const int parameters = 1 + int(random() % 4);
    block.hasParams = true;
    for (int i = 0; i < parameters; ++i) {
        block.parNames[std::size_t(i)] = pick(kNames) + QStringLiteral(" %1").arg(i + 1);
        // The second value is a type because the template puts <#2#> after As; the others look
        // like variables, such as mCount.
        block.lastValues[std::size_t(i)] =
            i == 1 ? pick(kTypes) : QStringLiteral("m") + pick(kNames);
    }
    // Goes round forty names: 39 gives Module40, 40 gives Module1.
    block.moduleName = QStringLiteral("Module%1").arg(n % 40 + 1);
    block.code =
        QStringList{QStringLiteral("Public Function <#1#>(ByVal vValue As <#2#>) As <#2#>"),
                    QStringLiteral("@On Error GoTo <#1#>_Error"),
                    QStringLiteral("@<#1#> = vValue ' %1 %2").arg(pick(kVerbs), pick(kThings)),
                    QStringLiteral("<#1#>_Exit:"),
                    QStringLiteral("@Exit Function"),
                    QStringLiteral("<#1#>_Error:"),
                    QStringLiteral("@MsgBox \"Error in '<#1#>' in module '<#9#>'\", vbExclamation"),
                    QStringLiteral("End Function")}
            .join(QLatin1String("\r\n"));
    block.env = std::int16_t(n % 50 == 0 ? 0 : 1);
    return block;
}

} // namespace tw::bench
