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

bool isWordCharacter(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    return QChar::isLetterOrNumber(char32_t(c));
}

// Whether a word starts at `at`: after a character that is no part of a word, or where a
// lower-case letter is followed by a capital ("OnError").
bool startsWord(QStringView field, qsizetype at)
{
    if (at == 0 || !isWordCharacter(field[at - 1].unicode()))
        return true;
    return field[at - 1].isLower() && field[at].isUpper();
}

// Whether a word ends before `at`: at the end, before a character that is no part of a word, or
// before a capital that follows a lower-case letter.
bool endsWord(QStringView field, qsizetype at)
{
    return at == field.size() || !isWordCharacter(field[at].unicode()) ||
           (field[at - 1].isLower() && field[at].isUpper());
}

// A letter of a word, folded, and its ASCII capital (or the folded letter again): most text is
// ASCII, which is then compared without folding it.
struct Letter
{
    char16_t folded;
    char16_t capital;
};

using Word = std::vector<Letter>;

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
        if (!isWordCharacter(c.unicode())) {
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

// Whether a line of `code` starts with the statement `keyword` (after its indent of blanks or
// "@"): "For" opens a loop there, while "Open f For Input" is no loop.
bool startsStatement(QStringView code, std::u16string_view keyword)
{
    for (const QStringView line : code.tokenize(u'\n')) {
        qsizetype at = 0;
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t' || line[at] == u'@'))
            ++at;
        const auto size = qsizetype(keyword.size());
        if (line.size() - at < size)
            continue;
        bool same = true;
        for (qsizetype i = 0; i < size && same; ++i)
            same = fold(line[at + i].unicode()) == keyword[std::size_t(i)];
        if (same && (at + size == line.size() || !isWordCharacter(line[at + size].unicode())))
            return true;
    }
    return false;
}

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

// The score of `word` in the code, 0 when it is not there: a whole word or the start of one, a
// statement of the kind it names, or its letters inside one word. Letters scattered over the
// code would find nearly every long template.
int codeScore(QStringView code, const Word &word, const std::vector<std::u16string_view> &keywords)
{
    int best = 0;
    if (isSubsequence(code, word)) {
        const int contiguous = contiguousScore(code, word);
        if (contiguous >= kPrefix)
            return contiguous;
        if (contiguous > 0)
            best = kCodeInside;
        else if (insideOneWord(code, word))
            best = kCodeScattered;
    }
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

std::vector<RankedBlock> rankBlocks(std::span<const CodeBlock> blocks, const QString &words)
{
    const std::vector<Word> wanted = wordsOf(words);
    std::u16string phrase;
    for (const Word &word : wanted) {
        if (!phrase.empty())
            phrase += u' ';
        for (const Letter letter : word)
            phrase += letter.folded;
    }

    std::vector<std::vector<std::u16string_view>> keywords;
    for (const Word &word : wanted)
        keywords.push_back(keywordsFor(word));

    std::vector<RankedBlock> ranked;
    for (const CodeBlock &block : blocks) {
        const QStringView description = viewOf(block.description);
        const QStringView code = viewOf(block.code);
        int total = 0;
        bool all = true;
        for (std::size_t w = 0; w < wanted.size(); ++w) {
            const Word &word = wanted[w];
            const int score = std::max(kDescriptionWeight * descriptionScore(description, word),
                                       codeScore(code, word, keywords[w]));
            if (score == 0) {
                all = false;
                break;
            }
            total += score;
        }
        if (!all)
            continue;
        if (!wanted.empty() && isPhrase(description, phrase))
            total += kWholeDescription;
        ranked.push_back({block.id, total});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedBlock &a, const RankedBlock &b) { return a.score > b.score; });
    return ranked;
}

} // namespace tw::snip
