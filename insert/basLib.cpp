#include "insert/basLib.h"

#include "lib/CharBlock.h"
#include "platform/runtime/PlatformError.h"
#include "template/PlaceholderValues.h"

#include <QStringView>

#include <cstdint>
#include <limits>

namespace tw::basLib {

namespace {

// The position of the first "<#" at or after `from`, -1 when there is none.
qsizetype findOpener(QStringView text, qsizetype from)
{
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    for (const char16_t *at = begin + from;; ++at) {
        at = findEither(at, end, u'<', u'<');
        if (end - at < 2)
            return -1;
        if (at[1] == u'#')
            return at - begin;
    }
}

// The position of the first "#>" at or after `from`, -1 when there is none. Placeholders are
// short, so a plain scan is quickest; the text it passes is consumed either way.
qsizetype findCloser(QStringView text, qsizetype from)
{
    const char16_t *const data = text.utf16();
    for (qsizetype at = from; at + 1 < text.size(); ++at) {
        if (data[at] == u'#' && data[at + 1] == u'>')
            return at;
    }
    return -1;
}

} // namespace

QString FillPlaceholders(const QString &vsTemplate, const std::array<Variant, 9> &vaValues)
{
    // Positions and the length are 16-bit on the original runtime.
    if (vsTemplate.size() > std::numeric_limits<std::int16_t>::max())
        throw PlatformError(Err::Overflow);

    const QStringView text(vsTemplate);
    PlaceholderValues values(vaValues);
    QString out;
    // Values are usually longer than their placeholders; room for half as much again spares
    // the result its growth in most cases (it grows as usual where that is not enough).
    out.reserve(text.size() + text.size() / 2);
    // Zero-based: `copied` is where the text not yet copied begins.
    qsizetype copied = 0;
    qsizetype open = findOpener(text, 0);
    while (open >= 0) {
        // Searched from the "#" of the opener, so "<#>" closes itself.
        const qsizetype close = findCloser(text, open + 1);
        if (close < 0)
            break; // never closed: the rest, opener included, is copied as it stands
        out.append(text.mid(copied, open - copied));
        out.append(values.forSelector(text[open + 2].unicode()));
        copied = close + 2;
        open = findOpener(text, copied);
    }
    out.append(text.mid(copied));
    return out;
}

} // namespace tw::basLib
