#include "tools/twsnip/FuzzyMatch.h"

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tw::snip {

namespace {

// The kinds of match of a word in a field, best first. A subsequence scores below every
// contiguous match, however well its letters fall.
constexpr int kWholeWord = 300;
constexpr int kPrefix = 200;
constexpr int kInside = 120;
constexpr int kSubsequence = 20;
constexpr int kConsecutive = 8; // a letter right after the one before it
constexpr int kWordStart = 10;  // a letter that starts a word
constexpr int kMostStarts = 16; // the first letter's places tried for a subsequence
constexpr int kStatement = 150; // the code has a statement of the kind the word names
constexpr int kCodeInside = 40; // inside one word of the code, its letters together
constexpr int kCodeScattered = 15; // inside one word of the code, its letters apart
constexpr int kDescriptionWeight = 2;
constexpr int kWholeDescription = 1000; // the description is the words themselves

char16_t fold(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Letters, digits and the underscore: an identifier's characters in Visual Basic.
inline bool wordCharacter(char16_t c)
{
    return BlockSearch::isWordCharacter(c);
}

// Whether a word starts at `at`: after a character that is no part of a word, or where a
// lower-case letter is followed by a capital ("OnError").
bool startsWord(QStringView field, qsizetype at)
{
    if (at == 0 || !wordCharacter(field[at - 1].unicode()))
        return true;
    return field[at - 1].isLower() && field[at].isUpper();
}

// Whether a word ends before `at`: at the end, before a character that is no part of a word, or
// before a capital that follows a lower-case letter.
bool endsWord(QStringView field, qsizetype at)
{
    return at == field.size() || !wordCharacter(field[at].unicode()) ||
           (field[at - 1].isLower() && field[at].isUpper());
}

using Letter = BlockSearch::Letter;
using Word = BlockSearch::Word;

bool matches(char16_t c, Letter letter)
{
    return c == letter.folded || c == letter.capital || (c >= 0x80 && fold(c) == letter.folded);
}

// Whether the letters of `word` appear in order in `field`: the quick test every block meets.
bool isSubsequence(QStringView field, const Word &word)
{
    std::size_t next = 0;
    for (const QChar c : field) {
        if (matches(c.unicode(), word[next]) && ++next == word.size())
            return true;
    }
    return false;
}

// The best contiguous match of `word` in `field`, 0 when there is none.
int contiguousScore(QStringView field, const Word &word)
{
    const auto size = qsizetype(word.size());
    int best = 0;
    for (qsizetype at = 0; at + size <= field.size() && best < kWholeWord; ++at) {
        qsizetype i = 0;
        while (i < size && matches(field[at + i].unicode(), word[std::size_t(i)]))
            ++i;
        if (i < size)
            continue;
        const bool start = startsWord(field, at);
        best = std::max(best, start && endsWord(field, at + size) ? kWholeWord
                              : start                             ? kPrefix
                                                                  : kInside);
    }
    return best;
}

// The letters of `word` in order from `start` on, each at its first place: how well they fall.
int subsequenceFrom(QStringView field, const Word &word, qsizetype start)
{
    int score = kSubsequence + (startsWord(field, start) ? kWordStart : 0);
    qsizetype previous = start;
    for (std::size_t next = 1; next < word.size(); ++next) {
        qsizetype at = previous + 1;
        while (at < field.size() && !matches(field[at].unicode(), word[next]))
            ++at;
        if (at == field.size())
            return 0;
        if (at == previous + 1)
            score += kConsecutive;
        else if (startsWord(field, at))
            score += kWordStart;
        previous = at;
    }
    return std::min(score, kInside - 1);
}

// The best subsequence match of `word` in `field`, tried from the first place of its first
// letter and from the places where that letter starts a word.
int subsequenceScore(QStringView field, const Word &word)
{
    int best = 0;
    int tried = 0;
    for (qsizetype at = 0; at < field.size() && tried < kMostStarts; ++at) {
        if (!matches(field[at].unicode(), word[0]) || (tried > 0 && !startsWord(field, at)))
            continue;
        ++tried;
        best = std::max(best, subsequenceFrom(field, word, at));
    }
    return best;
}

// The score of `word` in a description, 0 when its letters are not all there in order: a
// description is short and says what the block does, so its letters may lie apart.
int descriptionScore(QStringView field, const Word &word)
{
    if (!isSubsequence(field, word))
        return 0;
    const int contiguous = contiguousScore(field, word);
    return contiguous > 0 ? contiguous : subsequenceScore(field, word);
}

// Whether the letters of `word` lie in order inside one word of `code`.
bool insideOneWord(QStringView code, const Word &word)
{
    std::size_t next = 0;
    for (const QChar c : code) {
        if (!wordCharacter(c.unicode())) {
            next = 0;
            continue;
        }
        if (matches(c.unicode(), word[next]) && ++next == word.size())
            return true;
    }
    return false;
}

// The Visual Basic statements that a word of a search names without spelling them: "loop"
// finds a For Each ... Next that never says "loop".
struct Statements
{
    std::u16string_view word;
    std::vector<std::u16string_view> keywords;
};

const std::vector<Statements> &statementWords()
{
    static const std::vector<Statements> table{
        {u"loop", {u"for", u"do", u"while"}},
        {u"loops", {u"for", u"do", u"while"}},
        {u"message", {u"msgbox"}},
        {u"condition", {u"if", u"select"}},
    };
    return table;
}

// Whether `line` starts with the statement `keyword` after its indent of blanks or "@".
bool lineStartsStatement(QStringView line, std::u16string_view keyword)
{
    qsizetype at = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t' || line[at] == u'@'))
        ++at;
    const auto size = qsizetype(keyword.size());
    if (line.size() - at < size)
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        if (fold(line[at + i].unicode()) != keyword[std::size_t(i)])
            return false;
    }
    return at + size == line.size() || !wordCharacter(line[at + size].unicode());
}

// Whether a line of `code` starts with the statement `keyword` (after its indent of blanks or
// "@"): "For" opens a loop there, while "Open f For Input" is no loop.
bool startsStatement(QStringView code, std::u16string_view keyword)
{
    for (const QStringView line : code.tokenize(u'\n')) {
        if (lineStartsStatement(line, keyword))
            return true;
    }
    return false;
}

} // namespace

std::uint32_t BlockSearch::statementsStarted(QStringView code)
{
    const std::span<const std::u16string_view> keywords = statementKeywords();
    std::uint32_t started = 0;
    for (const QStringView line : code.tokenize(u'\n')) {
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            if (lineStartsStatement(line, keywords[k]))
                started |= 1u << k;
        }
    }
    return started;
}

namespace {

// The statements a searched word names.
std::vector<std::u16string_view> keywordsFor(const Word &word)
{
    std::vector<std::u16string_view> keywords;
    for (const Statements &statements : statementWords()) {
        if (statements.word.size() != word.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i)
            same = statements.word[i] == word[i].folded;
        if (!same)
            continue;
        keywords.insert(keywords.end(), statements.keywords.begin(), statements.keywords.end());
    }
    return keywords;
}

// The score of `word` written in `code`, statements aside: a whole word or the start of one, or
// its letters inside one word. Letters scattered over the code would find nearly every long
// template. The same in a whole template as the best of it in each run of word characters.
int writtenScore(QStringView code, const Word &word)
{
    if (!isSubsequence(code, word))
        return 0;
    const int contiguous = contiguousScore(code, word);
    if (contiguous >= kPrefix)
        return contiguous;
    if (contiguous > 0)
        return kCodeInside;
    return insideOneWord(code, word) ? kCodeScattered : 0;
}

// The score of `word` in the code, 0 when it is not there: written there, or a statement of the
// kind it names.
int codeScore(QStringView code, const Word &word, const std::vector<std::u16string_view> &keywords)
{
    const int best = writtenScore(code, word);
    if (best >= kPrefix)
        return best;
    for (const std::u16string_view keyword : keywords) {
        if (startsStatement(code, keyword))
            return std::max(best, kStatement);
    }
    return best;
}

// Whether `description`, its white space runs taken as one space and none at its ends, is
// `phrase` (folded words joined by single spaces).
bool isPhrase(QStringView description, const std::u16string &phrase)
{
    std::size_t next = 0;
    bool space = false;
    for (const QChar c : description.trimmed()) {
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (space && (next == phrase.size() || phrase[next++] != u' '))
            return false;
        space = false;
        if (next == phrase.size() || phrase[next++] != fold(c.unicode()))
            return false;
    }
    return next == phrase.size();
}

std::vector<Word> wordsOf(const QString &words)
{
    std::vector<Word> out;
    Word word;
    for (const QChar c : words) {
        if (c.isSpace()) {
            if (!word.empty())
                out.push_back(std::move(word));
            word.clear();
        } else {
            const char16_t folded = fold(c.unicode());
            const char16_t capital =
                folded >= u'a' && folded <= u'z' ? char16_t(folded - (u'a' - u'A')) : folded;
            word.push_back({folded, capital});
        }
    }
    if (!word.empty())
        out.push_back(std::move(word));
    return out;
}

QStringView viewOf(const CodeBlock::Text &text)
{
    return text ? QStringView(*text) : QStringView();
}

} // namespace

BlockSearch::BlockSearch(const QString &words) : m_words(wordsOf(words))
{
    for (const Word &word : m_words) {
        if (!m_phrase.empty())
            m_phrase += u' ';
        for (const Letter letter : word)
            m_phrase += letter.folded;
        m_keywords.push_back(keywordsFor(word));
    }
}

int BlockSearch::descriptionScore(std::size_t word, QStringView description) const
{
    return kDescriptionWeight * tw::snip::descriptionScore(description, m_words[word]);
}

int BlockSearch::codeScore(std::size_t word, QStringView code) const
{
    return tw::snip::codeScore(code, m_words[word], m_keywords[word]);
}

bool BlockSearch::fitsInWords(std::size_t word) const
{
    return std::all_of(m_words[word].begin(), m_words[word].end(),
                       [](Letter letter) { return BlockSearch::isWordCharacter(letter.folded); });
}

int BlockSearch::tokenScore(std::size_t word, QStringView token) const
{
    return writtenScore(token, m_words[word]);
}

std::span<const std::u16string_view> BlockSearch::statementKeywords()
{
    static const std::vector<std::u16string_view> keywords = [] {
        std::vector<std::u16string_view> all;
        for (const Statements &statements : statementWords()) {
            for (const std::u16string_view keyword : statements.keywords) {
                if (std::find(all.begin(), all.end(), keyword) == all.end())
                    all.push_back(keyword);
            }
        }
        return all;
    }();
    return keywords;
}

std::span<const std::u16string_view> BlockSearch::keywords(std::size_t word) const
{
    return m_keywords[word];
}

int BlockSearch::statementScore()
{
    return kStatement;
}

bool BlockSearch::foldsIntoWord(char16_t c)
{
    return c >= 0x80 && !wordCharacter(c) && BlockSearch::isWordCharacter(fold(c));
}

int BlockSearch::phraseScore(QStringView description) const
{
    return !m_words.empty() && isPhrase(description, m_phrase) ? kWholeDescription : 0;
}

std::optional<int> BlockSearch::score(QStringView description, QStringView code) const
{
    int total = 0;
    for (std::size_t w = 0; w < m_words.size(); ++w) {
        const int score = std::max(descriptionScore(w, description), codeScore(w, code));
        if (score == 0)
            return std::nullopt;
        total += score;
    }
    return total + phraseScore(description);
}

std::vector<RankedBlock> rankBlocks(std::span<const CodeBlock> blocks, const QString &words)
{
    const BlockSearch search(words);
    std::vector<RankedBlock> ranked;
    for (const CodeBlock &block : blocks) {
        if (const std::optional<int> score = search.score(viewOf(block.description), viewOf(block.code)))
            ranked.push_back({block.id, *score});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedBlock &a, const RankedBlock &b) { return a.score > b.score; });
    return ranked;
}

} // namespace tw::snip
