/*
 * Refuses bad selectors first, then serves the chosen value's text from slots filled on demand.
 */
#include "template/PlaceholderValues.h"

#include "platform/runtime/PlatformError.h"
#include "template/TemplateSyntax.h"

namespace tw {

const QString &PlaceholderValues::forSelector(char16_t selector)
{
    if (const int error = syntax::selectorError(selector))
        throw PlatformError(error);
    const int n = syntax::numberOf(selector);
    std::optional<QString> &text = m_texts[std::size_t(n - 1)];
    if (!text)
        text = m_values[std::size_t(n - 1)].joinText(); // Null gives nothing
    // A filled slot is never reassigned, so callers may keep this reference while the object
    // lives.
    return *text;
}

} // namespace tw
