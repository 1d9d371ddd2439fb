#include "platform/profile/IniDocument.h"

#include <QStringEncoder>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <optional>
#include <random>

using tw::IniDocument;

namespace {

// The bytes of a UTF-16 file with its byte order mark.
QByteArray utf16le(QStringView text)
{
    return "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
}

QByteArray utf16be(QStringView text)
{
    return "\xFE\xFF" + QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text));
}

const QString kFeff = QString(QChar(0xFEFF));

struct ReadCase
{
    const char *name;
    QByteArray text;
    QString section;
    QString key;
    std::optional<QString> expected;

    friend void PrintTo(const ReadCase &c, std::ostream *out) { *out << c.name; }
};

const ReadCase kReadCases[] = {
    {"Plain", "[Add-Ins32]\ntwSnipvault32.twSnip=0\n", "Add-Ins32", "twSnipvault32.twSnip", "0"},
    {"NamesIgnoreCase", "[ADD-INS32]\nTWSNIPVAULT32.twsnip=1\n", "add-ins32",
     "twSnipvault32.twSnip", "1"},
    {"BlanksAroundNamesAndValue", "[ Settings ]\n\t dbPath =  /data/ \t\n", "Settings", "dbPath",
     "/data/"},
    {"QuotesAreStripped", "[s]\na=\"  x \"\nb='y'\n", "s", "a", "  x "},
    {"SingleQuotesToo", "[s]\nb='y'\n", "s", "b", "y"},
    {"UnpairedQuoteKept", "[s]\nb=\"y\n", "s", "b", "\"y"},
    {"EqualsInValue", "[s]\nk=a=b\n", "s", "k", "a=b"},
    {"EmptyValue", "[s]\nk=\n", "s", "k", ""},
    {"MissingSection", "[t]\nk=1\n", "s", "k", std::nullopt},
    {"MissingKey", "[s]\nj=1\n", "s", "k", std::nullopt},
    {"KeyOfAnotherSection", "[s]\nj=1\n[t]\nk=2\n", "s", "k", std::nullopt},
    {"KeysBeforeAnySectionBelongToNone", "k=1\n[s]\n", "s", "k", std::nullopt},
    {"CommentsAreNoKeys", "[s]\n;k=1\n# k=2\n", "s", "k", std::nullopt},
    {"LinesWithoutEqualsIgnored", "[s]\nk\njunk line\nk=3\n", "s", "k", "3"},
    {"FirstDuplicateKeyWins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
    {"DuplicateSectionsAreSearchedInOrder", "[s]\na=1\n[t]\nk=9\n[S]\nk=2\n[s]\nk=3\n", "s", "k",
     "2"},
    {"CrLf", "[s]\r\nk=1\r\nj=2\r\n", "s", "j", "2"},
    {"ByteOrderMark", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "1"},
    {"HeaderWithoutBracket", "[s\nk=1\n", "s", "k", "1"},
    {"TextAfterHeader", "[s] ; note\nk=1\n", "s", "k", "1"},
    {"NonAscii", "[Größe]\nÄrger=süß ✓\n", "GRÖßE", "ärger", QString::fromUtf8("süß ✓")},
    {"EmptyNamesNeverMatch", "[]\n=1\n", "", "", std::nullopt},
    {"CrOnly", "[s]\rk=1\rj=2\r", "s", "j", "2"},
    {"LoneCrEndsALine", "[s]\na=1\rk=2\n", "s", "k", "2"},
    {"LoneCrBeforeCrLf", "[s]\r\na=1\r\r\nk=2\r\n", "s", "a", "1"},
    {"HeaderWithoutBracketEndingInCr", "[A]\r\n[B\rk=1\r\n", "b", "k", "1"},
    {"ValueBeginningWithFeff", "[s]\nk=\xEF\xBB\xBFx\n", "s", "k", kFeff + u'x'},
    {"Utf16LENames", utf16le(u"[Größe]\r\nÄrger = süß\r\n"), "größe", "ÄRGER", "süß"},
    {"Utf16BE", utf16be(u"[s]\nk=\"v\"\n"), "s", "k", "v"},
    {"Utf16OddLastByteIgnored", utf16le(u"[s]\nk=1\n") + 'x', "s", "k", "1"},
};

class IniRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(IniRead, FindsTheValue)
{
    const ReadCase &c = GetParam();
    EXPECT_EQ(IniDocument(c.text).value(c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniRead, testing::ValuesIn(kReadCases),
                         [](const auto &param) { return std::string(param.param.name); });

struct KeysCase
{
    const char *name;
    QByteArray text;
    QStringList expected;

    friend void PrintTo(const KeysCase &c, std::ostream *out) { *out << c.name; }
};

// Every line form that value() reads, in each line end and encoding a file may have.
const KeysCase kKeysCases[] = {
    {"Lf", "[Add-Ins32]\na=0\nb = 1\n[Other]\nc=0\n", {"a", "b"}},
    {"CrLf", "[Add-Ins32]\r\na=0\r\nb = 1\r\n[Other]\r\nc=0\r\n", {"a", "b"}},
    {"CrOnly", "[Add-Ins32]\ra=0\rb = 1\r[Other]\rc=0\r", {"a", "b"}},
    {"MixedAndNoLastLineEnd", "[Add-Ins32]\ra=0\r\nb=1\nc=2", {"a", "b", "c"}},
    {"Utf16LE",
     utf16le(u"[Add-Ins32]\r\na=0\r\nGröße = 1\r\n[Other]\r\nc=0\r\n"),
     {"a", QStringLiteral("Größe")}},
    {"Utf16BECrOnly", utf16be(u"[add-ins32]\ra=0\rb=1\r"), {"a", "b"}},
    {"Utf8Bom", "\xEF\xBB\xBF[Add-Ins32]\n\xC3\xA4.b=0\n", {QStringLiteral("ä.b")}},
    {"DuplicateSectionsInFileOrder",
     "[Add-Ins32]\nb=0\n[Other]\nx=0\n[ADD-INS32]\na=0\nB=1\n[add-ins32]\nc=0\nA=1\n",
     {"b", "a", "c"}},
    {"CommentsBlanksAndLinesWithoutEquals",
     "[Add-Ins32]\n; x=0\n  # y=0\n\nno equals\n=0\n\t z \t= 1\n",
     {"z"}},
    {"HeaderWithoutBracket", "[Add-Ins32\na=0\n", {"a"}},
    {"KeysBeforeAnySectionBelongToNone", "a=0\n[Add-Ins32]\n", {}},
    {"MissingSection", "[Other]\na=0\n", {}},
};

class IniKeys : public testing::TestWithParam<KeysCase>
{
};

TEST_P(IniKeys, ListsTheKeysOfEveryOccurrence)
{
    const KeysCase &c = GetParam();
    const IniDocument document(c.text);
    EXPECT_EQ(document.keys(u"Add-Ins32"), c.expected);
    // Every key listed is one that value() finds.
    for (const QString &key : c.expected)
        EXPECT_TRUE(document.value(u"Add-Ins32", key).has_value()) << key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, IniKeys, testing::ValuesIn(kKeysCases),
                         [](const auto &param) { return std::string(param.param.name); });

struct WriteCase
{
    const char *name;
    QByteArray before;
    QString section;
    QString key;
    QString value;
    QByteArray after;
    // A key of the file that keeps its value: section, key, value.
    std::optional<std::array<QString, 3>> kept = std::nullopt;

    friend void PrintTo(const WriteCase &c, std::ostream *out) { *out << c.name; }
};

const WriteCase kWriteCases[] = {
    {"EmptyText", "", "Add-Ins32", "twSnipvault32.twSnip", "0",
     "[Add-Ins32]\ntwSnipvault32.twSnip=0\n"},
    {"ReplacesValueKeepsSpacingAndComments", "; VB4 setup\n[s]\n; the folder\nKey = old  \n\n", "S",
     "key", "new", "; VB4 setup\n[s]\n; the folder\nKey = new\n\n"},
    {"KeepsTheKeySpellingOfTheFile", "[Settings]\ndbPath=/a/\n", "settings", "dbpath", "/b/",
     "[Settings]\ndbPath=/b/\n"},
    {"AddsAfterTheLastKeyOfTheSection", "[s]\na=1\n; about b\nb=2\n\n[t]\nc=3\n", "s", "k", "v",
     "[s]\na=1\n; about b\nb=2\nk=v\n\n[t]\nc=3\n"},
    {"AddsRightAfterAHeaderWithoutKeys", "[s]\n; nothing yet\njunk\n[t]\n", "s", "k", "v",
     "[s]\nk=v\n; nothing yet\njunk\n[t]\n"},
    {"AddsAfterALastLineWithoutLineEnd", "[s]\na=1", "s", "k", "v", "[s]\na=1\nk=v"},
    {"AddsSectionAfterABlankLine", "[t]\na=1", "s", "k", "v", "[t]\na=1\n\n[s]\nk=v\n"},
    {"NoSecondBlankLine", "[t]\na=1\n\n", "s", "k", "v", "[t]\na=1\n\n[s]\nk=v\n"},
    {"CrLfFileGetsCrLfLines", "[t]\r\na=1\r\n", "s", "k", "v", "[t]\r\na=1\r\n\r\n[s]\r\nk=v\r\n"},
    {"CrLfInsideASection", "[s]\r\na=1\r\n[t]\r\n", "s", "k", "v", "[s]\r\na=1\r\nk=v\r\n[t]\r\n"},
    {"LfFileStaysLf", "[t]\na=1\r\nb=2\n", "s", "k", "v", "[t]\na=1\r\nb=2\n\n[s]\nk=v\n"},
    {"NewKeyGoesIntoTheFirstDuplicateSection", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "k", "v",
     "[s]\na=1\nk=v\n[t]\n[s]\nb=2\n"},
    {"KeyOfALaterDuplicateSectionIsReplacedThere", "[s]\na=1\n[s]\nk=1\n", "s", "k", "v",
     "[s]\na=1\n[s]\nk=v\n"},
    {"FirstDuplicateKeyIsReplaced", "[s]\nk=1\nk=2\n", "s", "K", "v", "[s]\nk=v\nk=2\n"},
    {"ByteOrderMarkKept", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "2", "\xEF\xBB\xBF[s]\nk=2\n"},
    {"ByteOrderMarkOnly", "\xEF\xBB\xBF", "s", "k", "v", "\xEF\xBB\xBF[s]\nk=v\n"},
    {"NonAscii", "[Größe]\nÄrger=1\n", "größe", "ärger", QString::fromUtf8("süß ✓"),
     "[Größe]\nÄrger=süß ✓\n"},
    {"ValueWithEnclosingBlanksIsQuoted", "", "s", "k", " a ", "[s]\nk=\" a \"\n"},
    {"ValueInQuotesIsQuoted", "", "s", "k", "\"a\"", "[s]\nk=\"\"a\"\"\n"},
    {"NamesAreTrimmed", "", " s ", " k ", "v", "[s]\nk=v\n"},
    // A file keeps its line ends, lone CRs included, and its encoding.
    {"CrLfFileWhoseLastLineEndsInALoneCr", "[s]\r\na=1\r", "s", "k", "v", "[s]\r\na=1\rk=v\r\n",
     std::array<QString, 3>{"s", "a", "1"}},
    {"ReplaceBeforeALoneCr", "[s]\r\na=1\r", "s", "a", "2", "[s]\r\na=2\r"},
    {"LastHeaderWithoutBracket", "[A]\n[B", "B", "k", "v", "[A]\n[B\nk=v"},
    {"LastHeaderWithoutBracketEndingInCr", "[A]\r\n[B\r", "B", "k", "v", "[A]\r\n[B\rk=v\r\n"},
    {"NewSectionAfterALoneCrGetsNoLfThatWouldJoinIt", "[t]\na=1\r", "s", "k", "v",
     "[t]\na=1\r[s]\nk=v\n", std::array<QString, 3>{"t", "a", "1"}},
    {"NewSectionAfterALoneCrInACrLfFile", "[t]\r\na=1\r", "s", "k", "v",
     "[t]\r\na=1\r\r\n[s]\r\nk=v\r\n", std::array<QString, 3>{"t", "a", "1"}},
    {"ValueBeginningWithFeff", "[s]\nk=1\n", "s", "k", kFeff + u'x', "[s]\nk=\xEF\xBB\xBFx\n"},
    {"CrOnlyFileGetsCrLines", "[Add-Ins32]\rother=0\r", "Add-Ins32", "twSnipvault32.twSnip", "0",
     "[Add-Ins32]\rother=0\rtwSnipvault32.twSnip=0\r"},
    {"CrOnlyFileGetsACrSection", "[t]\ra=1\r", "s", "k", "v", "[t]\ra=1\r\r[s]\rk=v\r"},
    // The CR of a new line would join the LF of a following blank line into one line end.
    {"CrFileKeyBeforeALfBlankLine", "[x]\r[s]\na=1\n\n[t]\n", "s", "k", "v",
     "[x]\r[s]\na=1\nk=v\n\n[t]\n"},
    {"CrFileKeyBeforeACrLfBlankLine", "[x]\r[s]\r\na=1\r\n\r\n", "s", "k", "v",
     "[x]\r[s]\r\na=1\r\nk=v\r\r\n"},
    {"Utf16LEKeepsItsEncoding", utf16le(u"[Add-Ins32]\r\nother=0\r\n"), "add-ins32",
     "twSnipvault32.twSnip", "0", utf16le(u"[Add-Ins32]\r\nother=0\r\ntwSnipvault32.twSnip=0\r\n")},
    {"Utf16LENewSection", utf16le(u"[t]\r\na=1\r\n"), "Add-Ins32", "twSnipvault32.twSnip", "0",
     utf16le(u"[t]\r\na=1\r\n\r\n[Add-Ins32]\r\ntwSnipvault32.twSnip=0\r\n")},
    {"Utf16BEReplacesNonAscii", utf16be(u"[Größe]\nÄrger=1\n"), "größe", "ärger", "süß ✓",
     utf16be(u"[Größe]\nÄrger=süß ✓\n")},
    {"Utf16ByteOrderMarkOnly", utf16le(u""), "s", "k", "v", utf16le(u"[s]\nk=v\n")},
    {"Utf16KeepsAnUnpairedSurrogateOfAnotherLine",
     utf16le(QStringLiteral("[s]\nx=") + QChar(0xD800) + QStringLiteral("\n")), "s", "k", "v",
     utf16le(QStringLiteral("[s]\nx=") + QChar(0xD800) + QStringLiteral("\nk=v\n")),
     std::array<QString, 3>{"s", "x", QString(QChar(0xD800))}},
};

class IniWrite : public testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWrite, ChangesOnlyWhatItMust)
{
    const WriteCase &c = GetParam();
    IniDocument document(c.before);
    ASSERT_TRUE(document.setValue(c.section, c.key, c.value));
    EXPECT_EQ(document.bytes(), c.after);
    EXPECT_EQ(document.value(c.section, c.key), c.value);
    if (!c.before.isEmpty()) {
        EXPECT_EQ(document.encoding(), IniDocument(c.before).encoding());
    }
    if (c.kept) {
        EXPECT_EQ(document.value((*c.kept)[0], (*c.kept)[1]), (*c.kept)[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, testing::ValuesIn(kWriteCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(IniDocument, ValuesReadBackAsWritten)
{
    for (const QString &value :
         {QString(), QStringLiteral(" lead"), QStringLiteral("trail\t"), QStringLiteral("\"q\""),
          QStringLiteral("'s'"), QStringLiteral("\""), QStringLiteral("a ; b # c = d"),
          QString::fromUtf8("日本語")}) {
        IniDocument document("[s]\nk=old\n");
        ASSERT_TRUE(document.setValue(u"s", u"k", value));
        EXPECT_EQ(document.value(u"s", u"k"), value) << document.bytes().toStdString();
    }
}

TEST(IniDocument, RefusesWhatALineCannotHold)
{
    struct Refused
    {
        QString section, key, value;
    };
    const Refused refused[] = {
        {"", "k", "v"},   {"  ", "k", "v"},  {"s]", "k", "v"},  {"s\n", "k", "v"},
        {"s", "", "v"},   {"s", "a=b", "v"}, {"s", "[k", "v"},  {"s", ";k", "v"},
        {"s", "#k", "v"}, {"s", "k\r", "v"}, {"s", "k", "v\n"}, {"s", "k", "a\rb"},
    };
    for (const Refused &r : refused) {
        IniDocument document("[s]\nk=1\n");
        EXPECT_FALSE(IniDocument::canStore(r.section, r.key, r.value));
        EXPECT_FALSE(document.setValue(r.section, r.key, r.value));
        EXPECT_EQ(document.bytes(), "[s]\nk=1\n");
    }
}

TEST(IniDocument, LineEndFollowsTheFirstLine)
{
    EXPECT_EQ(IniDocument("").lineEnd(), "\n");
    EXPECT_EQ(IniDocument("[s]").lineEnd(), "\n");
    EXPECT_EQ(IniDocument("[s]\r\nk=1\n").lineEnd(), "\r\n");
    EXPECT_EQ(IniDocument("[s]\nk=1\r\n").lineEnd(), "\n");
    EXPECT_EQ(IniDocument("[s]\rk=1\r\n").lineEnd(), "\r");
    EXPECT_EQ(IniDocument("\xEF\xBB\xBF[s]\r").lineEnd(), "\r");
    EXPECT_EQ(IniDocument(utf16le(u"[s]\r\n")).lineEnd(), "\r\n");
    EXPECT_EQ(IniDocument(utf16be(u"[s]\r")).lineEnd(), "\r");
}

TEST(IniDocument, EncodingIsToldByTheByteOrderMark)
{
    EXPECT_EQ(IniDocument("[s]\n").encoding(), IniDocument::Encoding::Utf8);
    EXPECT_EQ(IniDocument("\xEF\xBB\xBF[s]\n").encoding(), IniDocument::Encoding::Utf8WithBom);
    EXPECT_EQ(IniDocument(utf16le(u"[s]")).encoding(), IniDocument::Encoding::Utf16LE);
    EXPECT_EQ(IniDocument(utf16be(u"[s]")).encoding(), IniDocument::Encoding::Utf16BE);
}

// A write that could not read back as written fails and changes nothing.
TEST(IniDocument, WriteThatWouldNotReadBackFails)
{
    struct Refused
    {
        const char *name;
        QByteArray text;
        QString value;
    };
    const Refused refused[] = {
        {"Utf16OfOddLength", utf16le(u"[s]\nk=1\n") + 'x', "2"},
        {"UnpairedSurrogateInUtf8", "[s]\nk=1\n", QStringLiteral("a") + QChar(0xDC00)},
    };
    for (const Refused &r : refused) {
        IniDocument document(r.text);
        EXPECT_FALSE(document.setValue(u"s", u"k", r.value)) << r.name;
        EXPECT_EQ(document.bytes(), r.text) << r.name;
    }
    // UTF-16 holds the same value as it is.
    IniDocument utf16(utf16le(u"[s]\nk=1\n"));
    ASSERT_TRUE(utf16.setValue(u"s", u"k", QStringLiteral("a") + QChar(0xDC00)));
    EXPECT_EQ(utf16.value(u"s", u"k"), QStringLiteral("a") + QChar(0xDC00));
}

// Texts built from the pieces that odd files are made of (headers without "]", lone CRs, no
// last line end, byte order marks, UTF-16), each written once: the value reads back exactly and
// every other key keeps its value.
TEST(IniDocument, EveryWriteReadsBackAndKeepsTheOtherKeys)
{
    const QByteArray pieces[] = {
        "[A]", "[B",    "[b]",  "k=1",    "K = 2",          "j=x", "; c", "", " ", "[", "]", "=",
        "a",   "\"q\"", "#k=3", "[ a ]x", "n=\xEF\xBB\xBFz"};
    const char *const middleLineEnds[] = {"\n", "\r\n", "\r"};
    const char *const lineEnds[] = {"\n", "\r\n", "\r", ""};
    const QString sections[] = {"A", "B", "C", "a"};
    const QString keys[] = {"k", "j", "n", "K"};
    const QString values[] = {"v", "w x", " lead", "\"q\"", kFeff + u'x', "", "'", "a=b"};
    std::mt19937 random(20240611);
    const auto pick = [&random](const auto &range) { return range[random() % std::size(range)]; };
    for (int round = 0; round < 20000; ++round) {
        QByteArray utf8;
        const int lines = int(random() % 6);
        for (int i = 0; i < lines; ++i)
            utf8 +=
                pick(pieces) + QByteArray(i + 1 < lines ? pick(middleLineEnds) : pick(lineEnds));
        QByteArray text;
        switch (random() % 4) {
        case 0:
            text = utf8;
            break;
        case 1:
            text = "\xEF\xBB\xBF" + utf8;
            break;
        case 2:
            text = utf16le(QString::fromUtf8(utf8));
            break;
        default:
            text = utf16be(QString::fromUtf8(utf8));
            break;
        }
        const QString section = pick(sections);
        const QString key = pick(keys);
        const QString value = pick(values);
        const IniDocument before(text);
        IniDocument after(text);
        ASSERT_TRUE(after.setValue(section, key, value)) << text.toPercentEncoding().toStdString();
        const auto where = [&] {
            return "before: " + text.toPercentEncoding().toStdString() +
                   "\nafter: " + after.bytes().toPercentEncoding().toStdString();
        };
        ASSERT_EQ(after.value(section, key), value) << where();
        if (!text.isEmpty()) {
            ASSERT_EQ(after.encoding(), before.encoding()) << where();
        }
        for (const QString &s : sections) {
            for (const QString &k : keys) {
                if (s.compare(section, Qt::CaseInsensitive) != 0 ||
                    k.compare(key, Qt::CaseInsensitive) != 0) {
                    ASSERT_EQ(after.value(s, k), before.value(s, k)) << where();
                }
            }
        }
    }
}

} // namespace
