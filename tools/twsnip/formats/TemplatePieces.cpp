/*
 * Converts between the library's template syntax and the plain text plus parameters that foreign
 * snippet files use. On import, a BlockBuilder collects text and placeholders in body order, and
 * finish then converts line ends and tabs, fills in the remaining fields and checks how the result
 * will be read back. On export, splitTemplate cuts a template into pieces, which
 * noteFieldsNotCarried compares with the block's fields, while foreignText undoes the "@" and line
 * end conventions. What cannot be expressed is kept as text or left out, and reported as a loss or
 * note.
 */
#include "tools/twsnip/formats/TemplatePieces.h"

#include "template/TemplateSyntax.h"

namespace tw::snip {

namespace {

// "\r\n", "\r" and "\n" all as "\r\n"; leading tabs of each line as "@".
QString libraryLines(const QString &code)
{
    // For example "\t\ta\tb\n" becomes "@@a\tb\r\n": only tabs before the first other character of
    // a line change. A leading space ends that stretch too, so the tab in " \tx" stays a tab.
    QString out;
    out.reserve(code.size() + code.size() / 16);
    bool lineStart = true;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\r' || c == u'\n') {
            // Steps over the line feed of a CR LF pair, which would otherwise count as a second
            // line end.
            if (c == u'\r' && i + 1 < code.size() && code[i + 1] == u'\n')
                ++i;
            out += QLatin1String("\r\n");
            lineStart = true;
            continue;
        }
        if (lineStart && c == u'\t') {
            out += u'@';
            continue;
        }
        lineStart = false;
        out += c;
    }
    return out;
}

// Whether the insertion reads `code` as `placeholders` placeholders written as "<#n#>" and
// nothing else: a literal opener in the text either opens one more, widens one, or is never
// closed.
bool readsAsWritten(const QString &code, int placeholders)
{
    TemplateReader reader(code, TemplateReader::Marks::PlaceholdersOnly);
    int read = 0;
    for (TemplateToken token = reader.next(); token.kind != TemplateToken::Kind::End;
         token = reader.next()) {
        if (token.kind == TemplateToken::Kind::Unclosed)
            return false;
        if (token.kind == TemplateToken::Kind::Placeholder) {
            // A placeholder that is not in the short form cannot be one the builder wrote, so
            // literal text must have become part of it.
            if (!syntax::isShortPlaceholder(QStringView(code).utf16() + token.from, token.to - token.from))
                return false;
            ++read;
        }
    }
    // Catches literal text that happens to look like a short placeholder: with one written by the
    // builder and a "<#2#>" in the text, two are read against one expected.
    return read == placeholders;
}

} // namespace

QString defaultParameterName(int n)
{
    return QStringLiteral("Parameter %1").arg(n);
}

void BlockBuilder::addText(QStringView text)
{
    // Must be noted here, on the foreign text: finish later turns leading tabs into "@" as well,
    // and those are intended and no loss.
    if (text.contains(u'@'))
        m_literalAt = true;
    m_code += text;
}

void BlockBuilder::addParameter(const QString &key, bool defines,
                                const std::optional<QString> &name,
                                const std::optional<QString> &value, const QString &fallbackText)
{
    // 0 means that the key has no number yet, since numbers start at 1.
    int n = m_numbers.value(key, 0);
    if (n == 0) {
        // With every number taken, a new key never enters m_numbers; its later uses come back to
        // this branch and repeat the text stored for the first, whatever fallback they pass.
        if (m_numbers.size() >= CodeBlock::ParameterCount) {
            // Every use of the same one stands as the text of its first.
            if (!m_overflow.contains(key))
                m_overflow.insert(key, fallbackText);
            const QString text = m_overflow.value(key);
            addText(text);
            addLoss(QStringLiteral("%1 is kept as its text \"%2\": a block has no more than "
                                   "%3 parameters")
                        .arg(key, text)
                        .arg(CodeBlock::ParameterCount));
            return;
        }
        // Numbers are handed out without gaps, so the size of the map is also the highest number
        // in use; finish relies on that.
        n = int(m_numbers.size()) + 1;
        m_numbers.insert(key, n);
    }
    const auto i = std::size_t(n - 1);
    // Numbering and defining are separate: a key may first appear in a use that does not define it
    // and get its name and value from a later one. Once defined, further definitions are ignored.
    if (defines && !m_defined[i]) {
        m_defined[i] = true;
        m_block.parNames[i] = name;
        m_block.lastValues[i] = value;
        if (value && value->contains(u'@'))
            addLoss(QStringLiteral("the value \"%1\" of parameter %2 has an \"@\", which the "
                                   "insertion turns into a tab")
                        .arg(*value)
                        .arg(n));
    }
    m_code += QStringLiteral("<#%1#>").arg(n);
    ++m_placeholders;
}

void BlockBuilder::addModuleName(const std::optional<QString> &remembered)
{
    if (remembered && !m_block.moduleName)
        m_block.moduleName = remembered;
    // Number 9 stands outside m_numbers, so a module name uses up none of the parameters and does
    // not set hasParams. It still counts in m_placeholders, or the check in finish would report a
    // false loss.
    m_code += QLatin1String("<#9#>");
    ++m_placeholders;
}

void BlockBuilder::addLoss(const QString &loss)
{
    // A key used many times would report the same loss each time; one copy is kept.
    if (!m_losses.contains(loss))
        m_losses << loss;
}

// Call once, after the last piece: the block and the losses are moved out of the builder.
ImportedBlock BlockBuilder::finish(const QString &description, const QString &origin)
{
    // Fills in names for numbered parameters that no use defined or whose definition had no name.
    // Slots beyond the highest number stay Null.
    for (std::size_t i = 0; i < m_block.parNames.size(); ++i) {
        if (int(i) < m_numbers.size() && !m_block.parNames[i])
            m_block.parNames[i] = defaultParameterName(int(i) + 1);
    }
    m_block.hasParams = !m_numbers.isEmpty();
    m_block.description = description;
    m_block.env = std::int16_t(1);
    // The conversion comes before the checks below, so they see the text that is stored; the
    // length, for one, includes the added carriage returns and line feeds.
    QString code = libraryLines(m_code);
    if (m_literalAt)
        addLoss(QStringLiteral("the text has an \"@\", which the insertion turns into a tab "
                               "(the template syntax has no escape for it)"));
    // Checked on the whole text and not per addText call, because an opener can also form where
    // two pieces meet, such as "<" followed by "#".
    if (!readsAsWritten(code, m_placeholders))
        addLoss(QStringLiteral("the text has a \"<#\", which the insertion reads as a "
                               "placeholder (the template syntax has no escape for it)"));
    if (code.size() > syntax::kLongest)
        addLoss(QStringLiteral("the template has %1 characters; the insertion refuses more than "
                               "%2")
                    .arg(code.size())
                    .arg(syntax::kLongest));
    m_block.code = std::move(code);
    return ImportedBlock{std::move(m_block), origin, std::move(m_losses)};
}

std::vector<TemplatePiece> splitTemplate(const QString &code, QStringList &notes)
{
    std::vector<TemplatePiece> pieces;
    // Joins text to a preceding text piece, so two Text pieces never stand side by side, even
    // where a refused placeholder falls between them. "a<#1#>b" gives the text "a", parameter 1
    // and the text "b".
    auto text = [&pieces](QStringView part) {
        if (part.isEmpty())
            return;
        if (pieces.empty() || pieces.back().kind != TemplatePiece::Kind::Text)
            pieces.push_back(TemplatePiece{});
        pieces.back().text += part;
    };
    const QStringView all(code);
    TemplateReader reader(all, TemplateReader::Marks::PlaceholdersOnly);
    for (TemplateToken token = reader.next(); token.kind != TemplateToken::Kind::End;
         token = reader.next()) {
        const QStringView part = all.sliced(token.from, token.to - token.from);
        if (token.kind != TemplateToken::Kind::Placeholder) {
            text(part); // the length is the import's and export's own note
        } else if (token.number == 9) {
            pieces.push_back(TemplatePiece{TemplatePiece::Kind::ModuleName, {}, 9});
        } else if (token.number != 0) {
            pieces.push_back(TemplatePiece{TemplatePiece::Kind::Parameter, {}, token.number});
        } else {
            notes << QStringLiteral("the placeholder \"%1\" is written as text: the insertion "
                                    "refuses it")
                         .arg(part);
            text(part);
        }
    }
    return pieces;
}

void noteFieldsNotCarried(const CodeBlock &block, const std::vector<TemplatePiece> &pieces,
                          QStringList &notes)
{
    // Holds the rank of each parameter's first use, 0 for unused; index 0 stays empty so that the
    // parameter number is the index. Pieces must carry numbers from 1 to ParameterCount, as those
    // of splitTemplate are meant to.
    std::array<int, CodeBlock::ParameterCount + 1> firstUse{};
    int used = 0;
    bool moduleUsed = false;
    for (const TemplatePiece &piece : pieces) {
        if (piece.kind == TemplatePiece::Kind::Parameter && firstUse[std::size_t(piece.n)] == 0)
            firstUse[std::size_t(piece.n)] = ++used;
        moduleUsed = moduleUsed || piece.kind == TemplatePiece::Kind::ModuleName;
    }
    for (std::size_t n = 1; n <= CodeBlock::ParameterCount; ++n) {
        // A template that uses 2 and then 1 has firstUse[2] == 1 and firstUse[1] == 2, and an
        // import would swap them. One note covers the whole block, hence the break.
        if (firstUse[n] != 0 && firstUse[n] != int(n)) {
            notes << QStringLiteral("its parameters are numbered in order of first use on "
                                    "import");
            break;
        }
    }
    for (std::size_t n = 1; n <= CodeBlock::ParameterCount; ++n) {
        if (firstUse[n] == 0 && (block.parNames[n - 1] || block.lastValues[n - 1]))
            notes << QStringLiteral("parameter %1 (\"%2\") is not used in the template and is "
                                    "not carried")
                         .arg(n)
                         .arg(block.parNames[n - 1].value_or(QStringLiteral("Null")));
    }
    // BlockBuilder sets the flag exactly when a numbered parameter occurs, so only a flag that
    // differs from that would be lost.
    if (block.hasParams != (used > 0))
        notes << QStringLiteral("its \"Has params\" flag (%1) is not carried")
                     .arg(block.hasParams ? QStringLiteral("on") : QStringLiteral("off"));
    if (block.moduleName && !moduleUsed)
        notes << QStringLiteral("its module name \"%1\" is not carried: the template has no "
                                "<#9#>")
                     .arg(*block.moduleName);
    // A Null env differs from 1 in this comparison too, and is noted as "Null".
    if (block.env != std::int16_t(1))
        notes << QStringLiteral("its env (%1) is not carried; an import gives 1")
                     .arg(block.env ? QString::number(*block.env) : QStringLiteral("Null"));
}

QString foreignText(QStringView text, QStringList &notes)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Each "@" becomes a tab, not just those that lead a line, because the insertion reads
        // them all that way.
        if (c == u'@') {
            out += u'\t';
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += u'\n';
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            out += u'\n';
            // Noted because an import writes CR LF for each line feed, so the original line end
            // would not come back. The note is added once, however many such line ends there are.
            const QString note = QStringLiteral("a line end other than CR LF is written as a "
                                                "line feed");
            if (!notes.contains(note))
                notes << note;
        } else {
            out += c;
        }
    }
    return out;
}

QString slugOf(const QString &description)
{
    QString slug;
    bool gap = false;
    for (const QChar c : description) {
        // Letters outside ASCII count as gaps: "Für Each!" gives "f-r-each". A dash is added only
        // when another character follows, so none stands at either end.
        if (c.isLetterOrNumber() && c.unicode() < 0x80) {
            if (gap && !slug.isEmpty())
                slug += u'-';
            slug += c.toLower();
            gap = false;
        } else {
            gap = true;
        }
        // The dash and the character after it are added together, so a slug can end at 41
        // characters.
        if (slug.size() >= 40)
            break;
    }
    return slug.isEmpty() ? QStringLiteral("snippet") : slug;
}

QString blockOrigin(const CodeBlock &block, std::size_t index)
{
    if (block.description && !block.description->isEmpty())
        return *block.description;
    return QStringLiteral("block %1").arg(index + 1);
}

} // namespace tw::snip
