#include "insert/basLib.h"

#include "platform/runtime/PlatformError.h"
#include "template/PlaceholderValues.h"
#include "template/TemplateSyntax.h"

#include <QStringView>

namespace tw::basLib {

QString FillPlaceholders(const QString &vsTemplate, const std::array<Variant, 9> &vaValues)
{
    const QStringView text(vsTemplate);
    PlaceholderValues values(vaValues);
    QString out;
    // Values are usually longer than their placeholders; room for half as much again spares
    // the result its growth in most cases (it grows as usual where that is not enough).
    out.reserve(text.size() + text.size() / 2);
    TemplateReader reader(text, TemplateReader::Marks::PlaceholdersOnly);
    for (TemplateToken token = reader.next(); token.kind != TemplateToken::Kind::End;
         token = reader.next()) {
        switch (token.kind) {
        case TemplateToken::Kind::Error:
            throw PlatformError(token.error);
        case TemplateToken::Kind::Placeholder:
            out.append(values.forSelector(token.selector)); // raises the selector's error
            break;
        default: // text, an opener never closed included
            out.append(text.sliced(token.from, token.to - token.from));
            break;
        }
    }
    return out;
}

} // namespace tw::basLib
