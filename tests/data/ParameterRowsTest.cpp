#include "support/QStringPrinter.h"

#include "data/ParameterRows.h"
#include "support/ErrorMatchers.h"

#include <gtest/gtest.h>

#include <optional>

namespace tw {

// Readable rows in failure messages.
void PrintTo(const ParameterRow &row, std::ostream *os)
{
    *os << (row.shown ? "shown" : "hidden") << " caption \"" << row.caption.toStdString()
        << "\" field \"" << row.dataField.toStdString() << "\" box "
        << (row.boxText ? '"' + row.boxText->toStdString() + '"' : std::string("unset"));
}

namespace test {
namespace {

ParameterRow shown(const QString &caption, int n)
{
    return {true, caption, QStringLiteral("last par%1 val").arg(n), std::nullopt};
}
ParameterRow hidden()
{
    return {false, QString(), QString(), QString()};
}

struct RowsCase
{
    const char *name;
    ParameterNames names;
    ParameterRows expected;
};

class Rows : public testing::TestWithParam<RowsCase>
{
};

TEST_P(Rows, AreDecidedByTheNamesAlone)
{
    const RowsCase &c = GetParam();
    const ParameterRows rows = parameterRows(c.names);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], c.expected[i]) << "row " << i + 1;
}

const QString A = QStringLiteral("A");
const std::nullopt_t N = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, Rows,
    testing::Values(
        RowsCase{"AllEightNamed",
                 {A, QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                  QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"),
                  QStringLiteral("H")},
                 {shown(A, 1), shown(QStringLiteral("B"), 2), shown(QStringLiteral("C"), 3),
                  shown(QStringLiteral("D"), 4), shown(QStringLiteral("E"), 5),
                  shown(QStringLiteral("F"), 6), shown(QStringLiteral("G"), 7),
                  shown(QStringLiteral("H"), 8)}},
        RowsCase{"NoneNamed",
                 {N, N, N, N, N, N, N, N},
                 {hidden(), hidden(), hidden(), hidden(), hidden(), hidden(), hidden(), hidden()}},
        // Rows keep their fixed places: the gaps stay hidden, nothing moves up.
        RowsCase{"GapsOneThreeEight",
                 {QStringLiteral("first"), N, QStringLiteral("third"), N, N, N, N,
                  QStringLiteral("eighth")},
                 {shown(QStringLiteral("first"), 1), hidden(), shown(QStringLiteral("third"), 3),
                  hidden(), hidden(), hidden(), hidden(), shown(QStringLiteral("eighth"), 8)}},
        // Null is no parameter; the empty name is one, with an empty caption.
        RowsCase{"EmptyNameIsDeclaredNullIsNot",
                 {N, QStringLiteral(""), N, QStringLiteral(" "), N, N, N, N},
                 {hidden(), shown(QString(), 2), hidden(), shown(QStringLiteral(" "), 4), hidden(),
                  hidden(), hidden(), hidden()}},
        RowsCase{"NonAsciiNamesAreCaptionsAsTheyAre",
                 {QStringLiteral("Gr\u00f6\u00dfe"), N, N, N, N, QStringLiteral("\u540d\u524d"), N,
                  QStringLiteral("smile \U0001F600")},
                 {shown(QStringLiteral("Gr\u00f6\u00dfe"), 1), hidden(), hidden(), hidden(),
                  hidden(), shown(QStringLiteral("\u540d\u524d"), 6), hidden(),
                  shown(QStringLiteral("smile \U0001F600"), 8)}}),
    [](const testing::TestParamInfo<RowsCase> &param) { return std::string(param.param.name); });

TEST(ParameterName, NullIsNoneAndEveryOtherValueItsText)
{
    EXPECT_EQ(parameterName(Variant::null()), std::nullopt);
    EXPECT_EQ(parameterName(Variant(QString())), QString());
    EXPECT_EQ(parameterName(Variant(QStringLiteral("Name"))), QStringLiteral("Name"));
    // A hand-edited file may hold a number where a name belongs: it is shown as text.
    EXPECT_EQ(parameterName(Variant(std::int32_t(42))), QStringLiteral("42"));
}

TEST(ModuleNameField, IsTheRowsModuleName)
{
    EXPECT_EQ(moduleNameField(), QStringLiteral("module name"));
}

struct SourceCase
{
    const char *name;
    Variant folder;
    Variant key;
    ParametersSource expected;
};

class Source : public testing::TestWithParam<SourceCase>
{
};

TEST_P(Source, IsTheFolderAndFileAndTheQueryAndKey)
{
    const SourceCase &c = GetParam();
    const ParametersSource source = parametersSource(c.folder, c.key);
    EXPECT_EQ(source.databaseName, c.expected.databaseName);
    EXPECT_EQ(source.recordSource, c.expected.recordSource);
}

const QString kQuery = QStringLiteral("select * from [codeblocks] where [id code] = ");

INSTANTIATE_TEST_SUITE_P(
    Cases, Source,
    testing::Values(
        SourceCase{"FolderWithSeparator",
                   Variant(QStringLiteral("/home/u/lib/")),
                   Variant(std::int32_t(17)),
                   {QStringLiteral("/home/u/lib/twsnip32.mdb"), kQuery + QStringLiteral("17")}},
        // Nothing is inserted between folder and file.
        SourceCase{"FolderWithoutSeparator",
                   Variant(QStringLiteral("/home/u/lib")),
                   Variant(std::int32_t(4711)),
                   {QStringLiteral("/home/u/libtwsnip32.mdb"), kQuery + QStringLiteral("4711")}},
        SourceCase{"NullFolderAndNumericTextKey",
                   Variant::null(),
                   Variant(QStringLiteral("0042")),
                   {QStringLiteral("twsnip32.mdb"), kQuery + QStringLiteral("42")}},
        SourceCase{
            "NonAsciiFolderAndNegativeKey",
            Variant(QStringLiteral("/m\u00fcll/\u5e93/")),
            Variant(std::int32_t(-3)),
            {QStringLiteral("/m\u00fcll/\u5e93/twsnip32.mdb"), kQuery + QStringLiteral("-3")}},
        // An empty slot gives no key: the query is left without one and fails when it runs.
        SourceCase{"EmptySlot",
                   Variant(QStringLiteral("/l/")),
                   Variant(),
                   {QStringLiteral("/l/twsnip32.mdb"), kQuery}}),
    [](const testing::TestParamInfo<SourceCase> &param) { return std::string(param.param.name); });

TEST(SourceKey, WithoutDecimalTextRaisesTheConversionsError)
{
    EXPECT_EQ(raisedErrorNumber([] { parametersSource(Variant(), Variant::null()); }), 94);
    EXPECT_EQ(
        raisedErrorNumber([] { parametersSource(Variant(), Variant(QStringLiteral("abc"))); }), 13);
}

} // namespace
} // namespace test
} // namespace tw
