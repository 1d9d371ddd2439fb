#include "template/PlaceholderValues.h"

#include "platform/runtime/PlatformError.h"

namespace tw {

const QString &PlaceholderValues::forSelector(char16_t selector)
{
    // As the runtime converts a one-character text to a number: only a decimal digit converts;
    // "0" names element -1, which does not exist.
    if (selector < u'0' || selector > u'9')
        throw PlatformError(Err::TypeMismatch);
    const int n = selector - u'0';
    if (n == 0)
        throw PlatformError(Err::SubscriptOutOfRange);
    std::optional<QString> &text = m_texts[std::size_t(n - 1)];
    if (!text)
        text = m_values[std::size_t(n - 1)].joinText(); // Null gives nothing
    return *text;
}

} // namespace tw
