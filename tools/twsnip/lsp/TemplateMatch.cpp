/*
 * Recovers placeholder values by matching a template against edited text. piecesOf() flattens the
 * template's tokens into a list of pieces, and Matcher walks that list recursively, trying each
 * length a capture or a loose indent may have. Position and column travel as arguments, while the
 * captured values, the number of ways found and the step count are shared by the whole search.
 * matchTemplate() runs it with exact indents first and with loose ones only if that finds nothing.
 */
#include "tools/twsnip/lsp/TemplateMatch.h"

#include "template/TemplateSyntax.h"
#include "template/TemplateText.h"

#include <vector>

namespace tw::snip::lsp {

namespace {

// One step of the match. A number's first use is a Capture and later uses are Mirrors, so a Mirror
// always has a Capture before it in the list.
struct Piece
{
    enum class Kind { Text, Indent, LineEnd, Capture, Mirror };
    Kind kind;
    QString text; // Text
    int n = 0;    // Capture, Mirror
};

// The template as pieces to match; nothing when the filling would refuse it.
std::optional<std::vector<Piece>> piecesOf(const QString &code)
{
    std::vector<Piece> pieces;
    std::array<bool, 9> captured{};
    // Splits tabs and indent marks out of literal text and joins neighbouring characters into one
    // piece: "a@b" becomes Text "a", Indent, Text "b".
    const auto addText = [&](QStringView text) {
        for (const QChar c : text) {
            if (c == u'\t' || c == syntax::kIndent) {
                pieces.push_back({Piece::Kind::Indent, {}});
            } else if (!pieces.empty() && pieces.back().kind == Piece::Kind::Text) {
                pieces.back().text += c;
            } else {
                pieces.push_back({Piece::Kind::Text, QString(c)});
            }
        }
    };
    TemplateReader reader(code);
    for (TemplateToken token = reader.next(); token.kind != TemplateToken::Kind::End;
         token = reader.next()) {
        const QStringView piece = QStringView(code).sliced(token.from, token.to - token.from);
        switch (token.kind) {
        case TemplateToken::Kind::Text:
        case TemplateToken::Kind::Unclosed:
            addText(piece);
            break;
        case TemplateToken::Kind::Indent:
            pieces.push_back({Piece::Kind::Indent, {}});
            break;
        case TemplateToken::Kind::LineEnd:
            pieces.push_back({Piece::Kind::LineEnd, {}});
            break;
        case TemplateToken::Kind::Placeholder: {
            // The number is used as an index less one below, so zero must be turned away here.
            if (token.error != 0 || token.number == 0)
                return std::nullopt;
            const auto i = std::size_t(token.number - 1);
            pieces.push_back({captured[i] ? Piece::Kind::Mirror : Piece::Kind::Capture, {},
                              token.number});
            captured[i] = true;
            break;
        }
        case TemplateToken::Kind::Error:
            return std::nullopt;
        case TemplateToken::Kind::End:
            break;
        }
    }
    return pieces;
}

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// A backtracking match that counts the ways up to two and keeps the first.
class Matcher
{
public:
    Matcher(const std::vector<Piece> &pieces, QStringView text, bool exactIndents)
        : m_pieces(pieces), m_text(text), m_exactIndents(exactIndents)
    {}

    // Returns 0, 1 or 2, where 2 means two or more. The counters are not reset, so a Matcher
    // serves for one call.
    int ways()
    {
        match(0, 0, 0);
        return m_ways;
    }
    const MatchedValues &first() const { return m_first; }
    // After giving up, the count is incomplete: even a single way found may not be the only one.
    bool gaveUp() const { return m_steps > kStepLimit; }

private:
    // Enough for any block a person edits; a text that needs more is left alone.
    static constexpr int kStepLimit = 200000;

    // Matches the pieces from `piece` on against the text from `at`. `column` counts from the
    // insertion's start or the last line end and decides the width of exact indents. `at` never
    // passes the text's end, which sliced() relies on.
    void match(std::size_t piece, qsizetype at, qsizetype column)
    {
        if (m_ways >= 2 || ++m_steps > kStepLimit)
            return;
        if (piece == m_pieces.size()) {
            // Without this, a final capture would match at every length, the empty one included,
            // and no such template would have a single way.
            const bool endsInCapture =
                !m_pieces.empty() && (m_pieces.back().kind == Piece::Kind::Capture ||
                                      m_pieces.back().kind == Piece::Kind::Mirror);
            if (endsInCapture && at < m_text.size() && !isLineEnd(m_text[at]))
                return;
            // Copied now, because the captures clear their slots as the recursion unwinds.
            if (++m_ways == 1)
                m_first = m_values;
            return;
        }
        const Piece &p = m_pieces[piece];
        switch (p.kind) {
        case Piece::Kind::Text:
            if (m_text.sliced(at).startsWith(p.text))
                match(piece + 1, at + p.text.size(), column + p.text.size());
            break;
        case Piece::Kind::LineEnd:
            // The pair is tested first, or "\r" alone would match and leave "\n" to the next
            // piece.
            if (m_text.sliced(at).startsWith(u"\r\n"))
                match(piece + 1, at + 2, 0);
            else if (at < m_text.size() && isLineEnd(m_text[at]))
                match(piece + 1, at + 1, 0);
            break;
        case Piece::Kind::Indent: {
            const qsizetype exact =
                TemplateText::kTabWidth - column % TemplateText::kTabWidth;
            // Counts no further than one tab width, the widest an indent can be; further spaces
            // are left to the following pieces.
            qsizetype spaces = 0;
            while (at + spaces < m_text.size() && m_text[at + spaces] == u' ' &&
                   spaces < TemplateText::kTabWidth)
                ++spaces;
            if (m_exactIndents) {
                if (spaces >= exact)
                    match(piece + 1, at + exact, column + exact);
            } else {
                // Each width is a separate branch; the pieces after it decide which ones fit.
                for (qsizetype n = 1; n <= spaces; ++n)
                    match(piece + 1, at + n, column + n);
            }
            break;
        }
        case Piece::Kind::Capture: {
            // With a tab width of 4, take a capture, an indent and "x" against "ab  x". "ab" with
            // 2 spaces fits, but so would "ab " with 1; barring the trailing space leaves one way.
            auto &slot = m_values[std::size_t(p.n - 1)];
            // Spaces before an indent are the indent's.
            const bool beforeIndent =
                piece + 1 < m_pieces.size() && m_pieces[piece + 1].kind == Piece::Kind::Indent;
            // Tries the empty value first, then one character more each time, up to the line's
            // end. The test for the text's end must precede the read of m_text[end].
            for (qsizetype end = at;; ++end) {
                slot = m_text.sliced(at, end - at).toString();
                if (!(beforeIndent && end > at && m_text[end - 1] == u' '))
                    match(piece + 1, end, column + (end - at));
                if (end == m_text.size() || isLineEnd(m_text[end]) || m_ways >= 2)
                    break;
            }
            slot.reset();
            break;
        }
        case Piece::Kind::Mirror: {
            // Set by the capture further up the recursion, which clears it only after this call
            // returns. An empty value matches without moving.
            const QString &value = *m_values[std::size_t(p.n - 1)];
            if (m_text.sliced(at).startsWith(value))
                match(piece + 1, at + value.size(), column + value.size());
            break;
        }
        }
    }

    // Held by reference, so the list must outlive the matcher.
    const std::vector<Piece> &m_pieces;
    QStringView m_text;
    bool m_exactIndents;
    MatchedValues m_values;
    MatchedValues m_first;
    int m_ways = 0;
    int m_steps = 0;
};

} // namespace

std::optional<MatchedValues> matchTemplate(const QString &code, QStringView text)
{
    // An empty template has no pieces and matches in one way, with no values set.
    const std::optional<std::vector<Piece>> pieces = piecesOf(code);
    if (!pieces)
        return std::nullopt;
    // As the filling laid it out; else with indents that a value's new length has moved.
    for (const bool exact : {true, false}) {
        // Each pass has its own step budget. An exact match also counts as a loose one, so several
        // exact ways end the search, while a single one is taken even if loose indents would allow
        // more.
        Matcher matcher(*pieces, text, exact);
        const int ways = matcher.ways();
        if (matcher.gaveUp() || ways > 1)
            return std::nullopt;
        if (ways == 1)
            return matcher.first();
    }
    return std::nullopt;
}

} // namespace tw::snip::lsp
