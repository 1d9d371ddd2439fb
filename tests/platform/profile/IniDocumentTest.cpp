#include "platform/profile/IniDocument.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

using tw::IniDocument;

namespace {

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

struct WriteCase
{
    const char *name;
    QByteArray before;
    QString section;
    QString key;
    QString value;
    QByteArray after;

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
}

} // namespace
