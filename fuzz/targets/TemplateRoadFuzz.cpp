// The template road of an insertion: placeholders filled, every "@" turned into a tab, tabs
// expanded. Input: an optional first line with a tab width in decimal (-32768 to 32767; without
// it the whole input is the template and the width is 4), then the template and up to nine
// values, separated by the byte 0x1F and read as UTF-8. A value the input does not give is Null.
//
// Invariants: the filling matches the documented algorithm (the same text, or the same error
// among 6, 9 and 13); the production road equals fill, "@" to tab, expansion at width 4; the
// one-pass road (TemplateText) equals those three steps at the input's width and at 4; the
// expansion at the input's width leaves no tab, keeps every other character up to the first NUL
// and puts each tab's spaces up to a stop of that width; width 0 raises 11 and a negative width
// 5, and a text without tabs comes back unchanged whatever the width.

#include "FuzzCheck.h"

#include "insert/CodeInsertion.h"
#include "insert/basLib.h"
#include "lib/ExpandTabs.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/Qpro32.h"
#include "template/TemplateText.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

using namespace tw;

namespace {

struct Input
{
    std::int16_t width = 4;
    QString text;
    std::array<Variant, 9> values;
};

Input parse(const QByteArray &bytes)
{
    Input input;
    QByteArray rest = bytes;
    const qsizetype newline = bytes.indexOf('\n');
    if (newline >= 0) {
        bool ok = false;
        const int width = bytes.first(newline).trimmed().toInt(&ok);
        if (ok && width >= std::numeric_limits<std::int16_t>::min() &&
            width <= std::numeric_limits<std::int16_t>::max()) {
            input.width = std::int16_t(width);
            rest = bytes.sliced(newline + 1);
        }
    }
    const QList<QByteArray> parts = rest.split('\x1F');
    input.text = QString::fromUtf8(parts[0]);
    for (std::size_t n = 0; n < input.values.size(); ++n) {
        input.values[n] = qsizetype(n + 1) < parts.size()
                              ? Variant(QString::fromUtf8(parts[qsizetype(n + 1)]))
                              : Variant::null();
    }
    return input;
}

using Outcome = std::variant<QString, int>; // the text, or the error number raised

// The filling as documented, step by step with positions counted from 1.
Outcome documentedFill(const QString &text, const std::array<Variant, 9> &values)
{
    if (text.size() > std::numeric_limits<std::int16_t>::max())
        return Err::Overflow;
    const auto find = [&](qsizetype from, QLatin1String what) {
        return text.indexOf(what, from - 1) + 1; // 0 when absent
    };
    const auto from = [&](qsizetype first) { return text.mid(first - 1); };
    qsizetype close = 0;
    qsizetype open = find(1, QLatin1String("<#"));
    QString out = open > 0 ? text.first(open - 1) : QString();
    while (open != 0) {
        close = find(open + 1, QLatin1String("#>"));
        if (close == 0)
            return out + from(open);
        const QChar selector = text[open + 1]; // position open + 2
        if (selector < u'0' || selector > u'9')
            return Err::TypeMismatch;
        const int n = selector.unicode() - u'0';
        if (n == 0)
            return Err::SubscriptOutOfRange;
        out += values[std::size_t(n - 1)].joinText();
        open = find(close + 2, QLatin1String("<#"));
        if (open == 0) {
            close += 1;
            break;
        }
        out += text.mid(close + 1, open - close - 2);
    }
    return out + from(close + 1);
}

template <typename F> Outcome outcomeOf(F &&run)
{
    try {
        return run();
    } catch (const PlatformError &e) {
        return e.number();
    }
}

QString describe(const Outcome &outcome)
{
    if (const int *error = std::get_if<int>(&outcome))
        return QStringLiteral("error %1").arg(*error);
    return QStringLiteral("\"%1\"").arg(fuzz::visible(std::get<QString>(outcome)));
}

// The expansion of `text` with stops every `width` characters, counted from the last line break
// (CR, LF or CR LF); cut at the first NUL.
QString expectedExpansion(const QString &text, qsizetype width)
{
    QString out;
    qsizetype lineStart = 0;
    for (const QChar c : text) {
        if (c == QChar(0))
            break;
        if (c == u'\t') {
            const qsizetype column = out.size() - lineStart;
            out += QString(width - column % width, u' ');
            continue;
        }
        out += c;
        if (c == u'\r' || c == u'\n')
            lineStart = out.size();
    }
    return out;
}

void checkExpansion(const QString &text, std::int16_t width)
{
    const qsizetype tabs = text.count(u'\t');
    // Huge widths times many tabs only cost memory; the arithmetic is the same below that.
    if (qsizetype(width) * tabs > (qsizetype(1) << 22))
        return;
    const Outcome got = outcomeOf([&]() -> Outcome { return ExpandTabs(text, width); });
    const QString context = QStringLiteral("width %1, text \"%2\", got %3")
                                .arg(width)
                                .arg(fuzz::visible(text))
                                .arg(describe(got));
    if (tabs == 0) {
        fuzz::check(got == Outcome(text), "a text without tabs comes back unchanged", context);
        return;
    }
    if (width == 0) {
        fuzz::check(got == Outcome(Err::DivisionByZero), "tab width 0 raises 11", context);
        return;
    }
    if (width < 0) {
        fuzz::check(got == Outcome(Err::InvalidCall), "a negative tab width raises 5", context);
        return;
    }
    fuzz::check(got == Outcome(expectedExpansion(text, width)),
                "every tab becomes the spaces up to the next stop of its line", context);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Input input = parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    const Outcome filled =
        outcomeOf([&]() -> Outcome { return basLib::FillPlaceholders(input.text, input.values); });
    const Outcome documented = documentedFill(input.text, input.values);
    fuzz::check(filled == documented, "FillPlaceholders follows the documented algorithm",
                QStringLiteral("template \"%1\": got %2, documented %3")
                    .arg(fuzz::visible(input.text), describe(filled), describe(documented)));

    // The insertion's own road raises what the filling raises and otherwise gives its steps.
    const Outcome road = outcomeOf(
        [&]() -> Outcome { return CodeInsertion::processedText(input.text, input.values); });
    Outcome steps = filled;
    QString indented = input.text;
    if (const QString *text = std::get_if<QString>(&filled)) {
        indented = *text;
        qpro32::ReplaceChar(indented, u'@', u'\t');
        steps = outcomeOf([&]() -> Outcome { return ExpandTabs(indented, 4); });
    } else {
        qpro32::ReplaceChar(indented, u'@', u'\t');
    }
    fuzz::check(road == steps, "the insertion fills, turns \"@\" into tabs and expands at 4",
                QStringLiteral("template \"%1\": got %2, steps give %3")
                    .arg(fuzz::visible(input.text), describe(road), describe(steps)));

    const auto checkOnePass = [&](std::int16_t width) {
        // As for the expansion alone: huge widths times many tabs only cost memory.
        if (qsizetype(width) * indented.count(u'\t') > (qsizetype(1) << 22))
            return;
        Outcome threeSteps = filled;
        if (std::holds_alternative<QString>(filled))
            threeSteps = outcomeOf([&]() -> Outcome { return ExpandTabs(indented, width); });
        const Outcome onePass = outcomeOf(
            [&]() -> Outcome { return TemplateText::expand(input.text, input.values, width); });
        fuzz::check(onePass == threeSteps, "the one-pass road gives what the three steps give",
                    QStringLiteral("width %1, template \"%2\": got %3, steps give %4")
                        .arg(width)
                        .arg(fuzz::visible(input.text), describe(onePass), describe(threeSteps)));
    };
    checkOnePass(input.width);
    if (input.width != 4)
        checkOnePass(4);

    checkExpansion(indented, input.width);
    if (input.width != 4)
        checkExpansion(indented, 4);
    return 0;
}
