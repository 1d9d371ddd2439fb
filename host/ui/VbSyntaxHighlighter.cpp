/*
 * Colours one line of Visual Basic at a time, with no state carried from one line to the next.
 * highlightBlock walks the line from left to right, and the character that starts a token decides
 * which branch takes it; the branch finds the token's end, formats the span and goes on from
 * there. As strings and words are consumed whole, an apostrophe inside quotes starts no comment
 * and the digit in x1 starts no number.
 */
#include "host/ui/VbSyntaxHighlighter.h"

#include <QSet>

namespace tw::host {

namespace {

const QSet<QString> &keywords()
{
    // Built on the first call and kept. Entries must be lower case, since isKeyword lowers the
    // word before the lookup.
    static const QSet<QString> words = [] {
        const char *const list[] = {
            "alias",      "and",      "any",      "as",      "attribute", "base",     "binary",
            "boolean",    "byref",    "byte",     "byval",   "call",      "case",     "close",
            "compare",    "const",    "currency", "date",    "declare",   "defbool",  "defbyte",
            "defcur",     "defdate",  "defdbl",   "defint",  "deflng",    "defobj",   "defsng",
            "defstr",     "defvar",   "dim",      "do",      "double",    "each",     "else",
            "elseif",     "empty",    "end",      "enum",    "eqv",       "erase",    "error",
            "exit",       "explicit", "false",    "for",     "friend",    "function", "get",
            "global",     "gosub",    "goto",     "if",      "imp",       "in",       "input",
            "integer",    "is",       "let",      "lib",     "like",      "long",     "loop",
            "lset",       "me",       "mod",      "new",     "next",      "not",      "nothing",
            "null",       "object",   "on",       "open",    "option",    "optional", "or",
            "paramarray", "preserve", "print",    "private", "property",  "public",   "put",
            "redim",      "rem",      "resume",   "return",  "rset",      "select",   "set",
            "single",     "static",   "step",     "stop",    "string",    "sub",      "text",
            "then",       "to",       "true",     "type",    "typeof",    "until",    "variant",
            "wend",       "while",    "with",     "xor"};
        QSet<QString> set;
        for (const char *word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isTypeSuffix(QChar c)
{
    return QStringView(u"%&!#@$").contains(c);
}

// Only blanks, or a statement separator, before `index`: where Rem starts a comment.
bool atStatementStart(const QString &text, qsizetype index)
{
    // In "x = 1: Rem note" the text before Rem trims to "x = 1:", whose colon ends the previous
    // statement.
    const QStringView before = QStringView(text).first(index).trimmed();
    return before.isEmpty() || before.endsWith(u':');
}

// Returns the index just past the number that starts at i; for & the caller has checked that a
// second character follows. "1.5E-3#" runs through the exponent to 6, and the suffix makes it 7.
qsizetype numberEnd(const QString &text, qsizetype i)
{
    const qsizetype n = text.size();
    if (text[i] == QLatin1Char('&')) {
        i += 2; // &H or &O
        while (i < n && text[i].isLetterOrNumber())
            ++i;
        if (i < n && text[i] == QLatin1Char('&'))
            ++i;
        return i;
    }
    while (i < n && (text[i].isDigit() || text[i] == QLatin1Char('.')))
        ++i;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        // j looks ahead and i moves only when a digit follows: in "2Else" the number ends at 1 and
        // Else is read as a word.
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < n && text[j].isDigit()) {
            i = j;
            while (i < n && text[i].isDigit())
                ++i;
        }
    }
    // $ is left out because it marks strings, not numbers.
    if (i < n && isTypeSuffix(text[i]) && text[i] != QLatin1Char('$'))
        ++i;
    return i;
}

} // namespace

VbSyntaxHighlighter::VbSyntaxHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    m_keyword.setForeground(QColor(0x00, 0x00, 0x8B));
    m_comment.setForeground(QColor(0x00, 0x80, 0x00));
    m_string.setForeground(QColor(0xA3, 0x15, 0x15));
    m_number.setForeground(QColor(0x09, 0x86, 0x58));
}

bool VbSyntaxHighlighter::isKeyword(QStringView word)
{
    return keywords().contains(word.toString().toLower());
}

void VbSyntaxHighlighter::highlightBlock(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            setFormat(int(i), int(n - i), m_comment);
            return;
        }
        if (c == QLatin1Char('"')) {
            // In "a""b" the pair at 2 and 3 is skipped and the quote at 5 ends the string, so j
            // becomes 6. Without a closing quote the string runs to the end of the line.
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == QLatin1Char('"')) {
                    if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
                        j += 2; // a doubled quote stands for one
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            setFormat(int(i), int(j - i), m_string);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && isWordChar(text[j]))
                ++j;
            const QStringView word = QStringView(text).sliced(i, j - i);
            // Tested before the keywords, as rem is in that set too and would colour only the word
            // itself.
            if (word.compare(u"Rem", Qt::CaseInsensitive) == 0 && atStatementStart(text, i)) {
                setFormat(int(i), int(n - i), m_comment);
                return;
            }
            // A word directly followed by a type suffix stays plain: Date is coloured, Date$ is
            // not.
            if (isKeyword(word) && !(j < n && isTypeSuffix(text[j])))
                setFormat(int(i), int(j - i), m_keyword);
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text[i + 1].isDigit()) ||
                   (c == QLatin1Char('&') && i + 1 < n &&
                    QStringView(u"HhOo").contains(text[i + 1]))) {
            // A point starts a number only before a digit and & only before H or O, so the point
            // in Me.Caption stays plain.
            const qsizetype j = numberEnd(text, i);
            setFormat(int(i), int(j - i), m_number);
            i = j;
        } else if (c == QLatin1Char('#') && atStatementStart(text, i)) {
            // The test for a statement start keeps the # of a file number, as in Print #1, out of
            // this branch.
            qsizetype j = i + 1;
            while (j < n && isWordChar(text[j]))
                ++j;
            setFormat(int(i), int(j - i), m_keyword); // #If, #Else, #Const ...
            i = j;
        } else {
            ++i;
        }
    }
}

} // namespace tw::host
