#include "data/StarterLibrary.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace tw;

namespace {

std::optional<PlatformError> errorOf(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const PlatformError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// Every block is listed, and every placeholder it uses is a declared parameter (or the module
// name) with a last value to start from.
TEST(StarterLibrary, HoldsUsableBlocksThatTheListsShow)
{
    test::TestEnvironment env;
    const QString path = createStarterLibrary(env.root());
    EXPECT_EQ(path, env.root() + QStringLiteral("/twsnip32.mdb"));

    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    const auto all = db->OpenRecordset(QStringLiteral("select * from codeblocks"));
    const auto listed = db->OpenRecordset(CodeBlockSources::insertCodeList());
    EXPECT_GE(listed->RecordCount(), 12);
    EXPECT_EQ(listed->RecordCount(), all->RecordCount());

    QStringList descriptions;
    QString allCode;
    const QRegularExpression placeholder(QStringLiteral("<#(.)#>"));
    while (!listed->Eof()) {
        const QString description = listed->Collect(CodeBlocksTable::description()).toText();
        SCOPED_TRACE(description.toStdString());
        descriptions << description;
        const QString code = listed->Collect(CodeBlocksTable::code()).toText();
        allCode += code;
        EXPECT_FALSE(code.isEmpty());
        EXPECT_FALSE(listed->Collect(CodeBlocksTable::moduleName()).isNull());
        bool declaresAny = false;
        for (int n = 1; n <= CodeBlocksTable::ParameterCount; ++n) {
            const bool declared = !listed->Collect(CodeBlocksTable::par(n)).isNull();
            declaresAny = declaresAny || declared;
            EXPECT_EQ(declared, !listed->Collect(CodeBlocksTable::lastParVal(n)).isNull()) << n;
        }
        EXPECT_EQ(listed->Collect(CodeBlocksTable::fields()), Variant(declaresAny));
        for (const QRegularExpressionMatch &match : placeholder.globalMatch(code)) {
            const int n = match.captured(1).toInt();
            ASSERT_TRUE(n >= 1 && n <= 9) << match.captured(0).toStdString();
            if (n <= 8) {
                EXPECT_FALSE(listed->Collect(CodeBlocksTable::par(n)).isNull()) << n;
            }
        }
        listed->MoveNext();
    }
    EXPECT_EQ(descriptions.removeDuplicates(), 0);
    for (const char *needed : {"On Error GoTo <#1#>_Error", "Property Get <#1#>",
                               "Property Let <#1#>", "For Each <#1#> In <#2#>", "Select Case <#1#>",
                               "Class_Initialize", "Class_Terminate", "\r\n@", "<#9#>"})
        EXPECT_TRUE(allCode.contains(QLatin1String(needed))) << needed;
}

// An existing file is never overwritten, whatever it holds.
TEST(StarterLibrary, RefusesAnExistingFileAndLeavesItAsItWas)
{
    test::TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/twsnip32.mdb");
    test::writeFile(path, "my own blocks");
    for (const QString &folder : {env.root(), env.root() + QLatin1Char('/')}) {
        const auto error = errorOf([&] { createStarterLibrary(folder); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), 3204);
        EXPECT_EQ(error->description(),
                  QStringLiteral("The file '%1' already exists; it was left as it was.").arg(path));
    }
    EXPECT_EQ(test::readFile(path), QStringLiteral("my own blocks"));
    EXPECT_EQ(QDir(env.root()).entryList(QDir::Files),
              QStringList({QStringLiteral("twsnip32.mdb")}));
}

TEST(StarterLibrary, AFolderThatDoesNotExistIsNamed)
{
    test::TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/missing");
    const auto error = errorOf([&] { createStarterLibrary(folder); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 76);
    EXPECT_TRUE(error->description().contains(QLatin1Char('\'') + folder + QLatin1Char('\'')));
    EXPECT_FALSE(QFileInfo::exists(folder));
}
