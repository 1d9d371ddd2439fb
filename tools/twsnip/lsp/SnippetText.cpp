#include "tools/twsnip/lsp/SnippetText.h"

#include "template/TemplateSyntax.h"
#include "template/TemplateText.h"

#include <array>

namespace tw::snip::lsp {

namespace {

// Writes filled text as the filling lays it out: tabs ("@" once filled) expanded to the stops of
// their line, every line end the client's.
class LaidOutText
{
public:
    LaidOutText(bool escaped, const QString &lineEnd) : m_escaped(escaped), m_lineEnd(lineEnd) {}

    // `text` as the filling writes it; `indentMarks`: "@" stands for a tab (a value's or the
    // template's), else it is a character. Unwritten (a mirror, which the client fills), it
    // still moves the column.
    void add(QStringView text, bool indentMarks, bool written = true)
    {
        if (!written) {
            LaidOutText shadow(false, m_lineEnd);
            shadow.m_column = m_column;
            shadow.add(text, indentMarks);
            m_column = shadow.m_column;
            return;
        }
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                lineEnd();
            } else if (c == u'\t' || (indentMarks && c == syntax::kIndent)) {
                indent();
            } else {
                if (m_escaped && (c == u'$' || c == u'}' || c == u'\\'))
                    m_out += u'\\';
                m_out += QChar(c);
                ++m_column;
            }
        }
    }
    void indent()
    {
        const int spaces = TemplateText::kTabWidth - int(m_column % TemplateText::kTabWidth);
        m_out.append(QString(spaces, u' '));
        m_column += spaces;
    }
    void lineEnd()
    {
        m_out += m_lineEnd;
        m_column = 0;
    }
    // Syntax of the snippet itself, which takes no room in the text.
    void addSyntax(const QString &syntax) { m_out += syntax; }
    QString take() { return std::move(m_out); }

private:
    bool m_escaped;
    const QString &m_lineEnd;
    QString m_out;
    qsizetype m_column = 0;
};

bool hasNul(const QString &code, const BlockFilling::Values &values)
{
    if (code.contains(QChar(u'\0')))
        return true;
    for (const Variant &value : values) {
        if (!value.isNull() && value.toText().contains(QChar(u'\0')))
            return true;
    }
    return false;
}

} // namespace

QString insertionText(const QString &code, const BlockFilling::Values &values,
                      const InsertionStyle &style)
{
    // The filling's own errors and text first: the snippet is that text with its stops marked.
    const QString filled = BlockFilling::processedText(code, values);
    if (!style.snippet || hasNul(code, values)) {
        LaidOutText plain(style.snippet, style.lineEnd);
        plain.add(filled, false);
        return plain.take();
    }
    LaidOutText out(true, style.lineEnd);
    std::array<bool, 9> placed{};
    TemplateReader reader(code);
    for (TemplateToken token = reader.next(); token.kind != TemplateToken::Kind::End;
         token = reader.next()) {
        const QStringView piece = QStringView(code).sliced(token.from, token.to - token.from);
        switch (token.kind) {
        case TemplateToken::Kind::Text:
        case TemplateToken::Kind::Unclosed:
            out.add(piece, true);
            break;
        case TemplateToken::Kind::Indent:
            out.indent();
            break;
        case TemplateToken::Kind::LineEnd:
            out.lineEnd();
            break;
        case TemplateToken::Kind::Placeholder: {
            const int n = token.number;
            const Variant &value = values[std::size_t(n - 1)];
            const QString text = value.isNull() ? QString() : value.toText();
            if (n == 9) {
                out.add(text, true);
            } else if (placed[std::size_t(n - 1)]) {
                out.addSyntax(QStringLiteral("${%1}").arg(n));
                out.add(text, true, false);
            } else {
                placed[std::size_t(n - 1)] = true;
                out.addSyntax(QStringLiteral("${%1:").arg(n));
                out.add(text, true);
                out.addSyntax(QStringLiteral("}"));
            }
            break;
        }
        case TemplateToken::Kind::Error:
        case TemplateToken::Kind::End:
            break; // the filling above has raised the error already
        }
    }
    return out.take();
}

} // namespace tw::snip::lsp
