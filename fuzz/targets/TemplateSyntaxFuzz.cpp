// The reading of the template syntax (TemplateReader). Input: the template and up to nine
// values, separated by the byte 0x1F and read as UTF-8; a value the input does not give is Null.
//
// Invariants: the tokens follow each other and cover the template, the length error first and
// only for a template over 32767 characters; each token holds what its kind says (an "@", a line
// end, "<#" ... "#>" with no "#>" before its own, its selector, number and error as the runtime
// converts the selector); text holds no mark, and no opener before an unclosed one; both ways of
// reading give the same placeholders; those placeholders are the ones a plain search for "<#"
// and "#>" finds; and the filling put together from the tokens is what FillPlaceholders gives,
// the same text or the same error.

#include "FuzzCheck.h"

#include "insert/basLib.h"
#include "platform/runtime/PlatformError.h"
#include "template/TemplateSyntax.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

using namespace tw;

namespace {

using Kind = TemplateToken::Kind;
using Outcome = std::variant<QString, int>; // the text, or the error number raised

std::vector<TemplateToken> read(const QString &text, TemplateReader::Marks marks)
{
    std::vector<TemplateToken> tokens;
    TemplateReader reader(text, marks);
    for (TemplateToken token = reader.next(); token.kind != Kind::End; token = reader.next()) {
        fuzz::check(tokens.size() <= std::size_t(text.size()) + 1, "the reading ends",
                    fuzz::visible(text));
        tokens.push_back(token);
    }
    fuzz::check(reader.next().kind == Kind::End, "End stays End", fuzz::visible(text));
    return tokens;
}

QString describe(const TemplateToken &token)
{
    return QStringLiteral("kind %1 [%2, %3) close %4 selector U+%5 number %6 error %7")
        .arg(int(token.kind))
        .arg(token.from)
        .arg(token.to)
        .arg(token.close)
        .arg(int(token.selector), 4, 16, QLatin1Char('0'))
        .arg(token.number)
        .arg(token.error);
}

bool isMark(QChar c)
{
    return c == u'@' || c == u'\r' || c == u'\n';
}

void checkTokens(const QString &text, const std::vector<TemplateToken> &tokens, bool all)
{
    qsizetype at = 0;
    bool closable = true;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TemplateToken &token = tokens[i];
        const QString context = QStringLiteral("template \"%1\", token %2: %3")
                                    .arg(fuzz::visible(text))
                                    .arg(i)
                                    .arg(describe(token));
        if (token.kind == Kind::Error) {
            fuzz::check(i == 0 && text.size() > 32767 && token.error == Err::Overflow,
                        "the length error comes first, for a template over 32767 only", context);
            continue;
        }
        fuzz::check(token.from == at && token.to > token.from && token.to <= text.size(),
                    "the tokens follow each other", context);
        const QStringView part = QStringView(text).sliced(token.from, token.to - token.from);
        switch (token.kind) {
        case Kind::Text:
            for (qsizetype k = 0; k < part.size(); ++k) {
                fuzz::check(!all || !isMark(part[k]), "text holds no mark", context);
                fuzz::check(!closable || !part.sliced(k).startsWith(u"<#"),
                            "text holds no opener before an unclosed one", context);
            }
            break;
        case Kind::Indent:
            fuzz::check(all && part == u"@", "an indent is an \"@\"", context);
            break;
        case Kind::LineEnd:
            fuzz::check(all && (part == u"\r\n" || part == u"\n" ||
                                (part == u"\r" && !text.sliced(token.to).startsWith(u'\n'))),
                        "a line end is CR LF, a lone CR or a lone LF", context);
            break;
        case Kind::Unclosed:
            fuzz::check(closable && part == u"<#" && text.indexOf(u"#>", token.from + 1) < 0,
                        "an unclosed opener is \"<#\" with no \"#>\" after it", context);
            closable = false;
            break;
        case Kind::Placeholder: {
            const char16_t selector = text[token.from + 2].unicode();
            const int number = selector >= u'1' && selector <= u'9' ? selector - u'0' : 0;
            const int error = selector == u'0'                     ? Err::SubscriptOutOfRange
                              : selector < u'0' || selector > u'9' ? Err::TypeMismatch
                                                                   : 0;
            fuzz::check(
                closable && part.startsWith(u"<#") && part.endsWith(u"#>") &&
                    token.close == token.to - 2 &&
                    text.indexOf(u"#>", token.from + 1) == token.close &&
                    token.selector == selector && token.number == number && token.error == error,
                "a placeholder runs from \"<#\" to the first \"#>\" after its \"#\"", context);
            break;
        }
        default:
            fuzz::fail("no other kind is read", context);
        }
        at = token.to;
    }
    fuzz::check(at == text.size(), "the tokens cover the template", fuzz::visible(text));
}

// The placeholders and the unclosed opener, as a plain search finds them.
std::vector<TemplateToken> searched(const QString &text)
{
    std::vector<TemplateToken> found;
    for (qsizetype open = text.indexOf(u"<#"); open >= 0;) {
        const qsizetype close = text.indexOf(u"#>", open + 1);
        if (close < 0) {
            found.push_back({Kind::Unclosed, open, open + 2});
            break;
        }
        found.push_back({Kind::Placeholder, open, close + 2, close});
        open = text.indexOf(u"<#", close + 2);
    }
    return found;
}

std::vector<TemplateToken> openers(const std::vector<TemplateToken> &tokens)
{
    std::vector<TemplateToken> found;
    for (const TemplateToken &token : tokens) {
        if (token.kind == Kind::Placeholder || token.kind == Kind::Unclosed)
            found.push_back({token.kind, token.from, token.to, token.close});
    }
    return found;
}

// The filling put together from the tokens.
Outcome filledFrom(const QString &text, const std::vector<TemplateToken> &tokens,
                   const std::array<Variant, 9> &values)
{
    QString out;
    for (const TemplateToken &token : tokens) {
        if (token.error != 0)
            return token.error;
        if (token.kind == Kind::Placeholder)
            out += values[std::size_t(token.number - 1)].joinText();
        else
            out += QStringView(text).sliced(token.from, token.to - token.from);
    }
    return out;
}

QString describe(const Outcome &outcome)
{
    if (const int *error = std::get_if<int>(&outcome))
        return QStringLiteral("error %1").arg(*error);
    return QStringLiteral("\"%1\"").arg(fuzz::visible(std::get<QString>(outcome)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\x1F');
    const QString text = QString::fromUtf8(parts[0]);
    std::array<Variant, 9> values;
    for (std::size_t n = 0; n < values.size(); ++n) {
        values[n] = qsizetype(n + 1) < parts.size()
                        ? Variant(QString::fromUtf8(parts[qsizetype(n + 1)]))
                        : Variant::null();
    }

    const std::vector<TemplateToken> all = read(text, TemplateReader::Marks::All);
    const std::vector<TemplateToken> placeholdersOnly =
        read(text, TemplateReader::Marks::PlaceholdersOnly);
    checkTokens(text, all, true);
    checkTokens(text, placeholdersOnly, false);
    fuzz::check(openers(all) == openers(placeholdersOnly),
                "both ways of reading give the same placeholders", fuzz::visible(text));
    fuzz::check(openers(all) == searched(text), "the placeholders are those a plain search finds",
                fuzz::visible(text));

    Outcome filled;
    try {
        filled = basLib::FillPlaceholders(text, values);
    } catch (const PlatformError &e) {
        filled = e.number();
    }
    const Outcome fromTokens = filledFrom(text, all, values);
    fuzz::check(filled == fromTokens, "FillPlaceholders fills what the tokens say",
                QStringLiteral("template \"%1\": got %2, the tokens give %3")
                    .arg(fuzz::visible(text), describe(filled), describe(fromTokens)));
    return 0;
}
