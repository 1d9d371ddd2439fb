// A script client's command-line argument: the whole input, read as UTF-8, is one argument.
//
// Invariants: the parser answers with a value or with error 6 (a number out of its type's
// range) and nothing else; the printed value reads back as a value that prints the same
// (format(parse(format(parse(x)))) == format(parse(x))); a printed whole number reads back as
// the same number (in the smallest type that holds it), and any other value but a Double as the
// very same value.

#include "FuzzCheck.h"

#include "platform/runtime/PlatformError.h"
#include "tools/automation/ArgumentText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

using namespace tw;

namespace {

// The value of an argument, or nothing for an overflow; any other failure breaks an invariant.
std::optional<Variant> parsed(const QString &text, const char *invariant)
{
    try {
        return parseArgument(text);
    } catch (const PlatformError &error) {
        fuzz::check(error.number() == Err::Overflow, invariant,
                    QStringLiteral("\"%1\" raised %2 %3")
                        .arg(fuzz::visible(text))
                        .arg(error.number())
                        .arg(error.description()));
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const std::optional<Variant> value =
        parsed(text, "an argument is a value or an overflow (6), nothing else");
    if (!value)
        return 0;

    const QString printed = formatResult(*value);
    const QString context =
        QStringLiteral("argument \"%1\" read as %2, printed \"%3\"")
            .arg(fuzz::visible(text), debugText(*value), fuzz::visible(printed));
    const std::optional<Variant> back = parsed(printed, "a printed value reads back");
    fuzz::check(back.has_value(), "a printed value reads back", context);
    const QString reprinted = formatResult(*back);
    fuzz::check(reprinted == printed, "a printed value reads back as one that prints the same",
                context + QStringLiteral(", read back as %1, printed \"%2\"")
                              .arg(debugText(*back), fuzz::visible(reprinted)));
    const bool wholeNumber =
        value->type() == Variant::Type::Integer || value->type() == Variant::Type::Long;
    if (wholeNumber)
        fuzz::check(back->isNumeric() && back->toDouble() == value->toDouble(),
                    "a printed whole number reads back as the same number",
                    context + QStringLiteral(", read back as %1").arg(debugText(*back)));
    else if (value->type() != Variant::Type::Double)
        fuzz::check(*back == *value, "a printed value other than a number reads back the same",
                    context + QStringLiteral(", read back as %1").arg(debugText(*back)));
    return 0;
}
