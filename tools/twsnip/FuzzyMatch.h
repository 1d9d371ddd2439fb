#pragma once

#include "data/CodeBlock.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw::snip {

struct RankedBlock
{
    std::int32_t id;
    int score;
    friend bool operator==(const RankedBlock &, const RankedBlock &) = default;
};

// The search of `twsnip list --search` and of the language server's completions: the words of a
// query (split on white space) scored against a block's description and code.
//
// A word matches the description when its letters appear in order in it (case-insensitive), and
// the code when it is a whole word or the start of one there, names a kind of statement the code
// has ("loop": For, Do, While), or has its letters inside one word of it. A whole-word or prefix
// match scores higher, then consecutive letters, and a match in the description over one in the
// code; a description that is the words themselves comes first.
class BlockSearch
{
public:
    // A letter of a word, folded, and its ASCII capital (or the folded letter again): most text
    // is ASCII, which is then compared without folding it.
    struct Letter
    {
        char16_t folded;
        char16_t capital;
    };
    using Word = std::vector<Letter>;

    explicit BlockSearch(const QString &words);

    std::size_t wordCount() const noexcept { return m_words.size(); }
    // The block's score, nothing when a word matches neither its description nor its code; with
    // no words at all, 0.
    std::optional<int> score(QStringView description, QStringView code) const;

    // The parts of score(), for a search that keeps the code in pieces (BlockIndex). The score of
    // a word is the larger of its description and code scores, and the block's the sum of its
    // words' and of phraseScore.
    int descriptionScore(std::size_t word, QStringView description) const;
    int codeScore(std::size_t word, QStringView code) const;
    int phraseScore(QStringView description) const;
    // Whether every letter of the word is a word character: its code score is then the best of
    // tokenScore over the runs of word characters of the code, or statementScore() when the
    // code starts a statement of keywords(word). (Unless the code has a character that folds
    // into a word character without being one: see foldsIntoWord.)
    bool fitsInWords(std::size_t word) const;
    int tokenScore(std::size_t word, QStringView token) const;
    std::span<const std::u16string_view> keywords(std::size_t word) const;
    static int statementScore();
    // Every keyword that some word names, each once.
    static std::span<const std::u16string_view> statementKeywords();

    // The statements of statementKeywords() that the code starts: bit k for keyword k.
    static std::uint32_t statementsStarted(QStringView code);
    static bool isWordCharacter(char16_t c)
    {
        if (c < 0x80)
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                   c == u'_';
        return QChar::isLetterOrNumber(char32_t(c));
    }
    // A character that is no word character but matches one when folded (a combining ypogegrammeni
    // folds into iota): a match may then run over a word's end.
    static bool foldsIntoWord(char16_t c);

private:
    std::vector<Word> m_words;
    std::u16string m_phrase;
    std::vector<std::vector<std::u16string_view>> m_keywords;
};

// The blocks that match every word of `words`, best first; equal scores keep the input order,
// and no words at all keep every block in its order with the score 0.
std::vector<RankedBlock> rankBlocks(std::span<const CodeBlock> blocks, const QString &words);

} // namespace tw::snip
