// SQLite only: a starter library in a folder is a file built under a temporary name and renamed
// into place, and these cases are about that file.
#include "data/StarterLibrary.h"
#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/StarterBlocks.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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
    const std::vector<CodeBlock> all = CodeBlockRows::readAllBlocks(*db);
    const std::vector<CodeBlock> listed =
        CodeBlockRows::readBlocks(*db, CodeBlockSources::insertCodeList());
    EXPECT_GE(listed.size(), 12u);
    EXPECT_EQ(listed.size(), all.size());

    QStringList descriptions;
    QString allCode;
    const QRegularExpression placeholder(QStringLiteral("<#(.)#>"));
    for (const CodeBlock &block : listed) {
        ASSERT_TRUE(block.description);
        const QString description = *block.description;
        SCOPED_TRACE(description.toStdString());
        descriptions << description;
        ASSERT_TRUE(block.code);
        const QString code = *block.code;
        allCode += code;
        EXPECT_FALSE(code.isEmpty());
        EXPECT_TRUE(block.moduleName);
        bool declaresAny = false;
        for (std::size_t i = 0; i < CodeBlock::ParameterCount; ++i) {
            const bool declared = block.parNames[i].has_value();
            declaresAny = declaresAny || declared;
            EXPECT_EQ(declared, block.lastValues[i].has_value()) << i + 1;
        }
        EXPECT_EQ(block.hasParams, declaresAny);
        for (const QRegularExpressionMatch &match : placeholder.globalMatch(code)) {
            const int n = match.captured(1).toInt();
            ASSERT_TRUE(n >= 1 && n <= 9) << match.captured(0).toStdString();
            if (n <= 8) {
                EXPECT_TRUE(block.parNames[std::size_t(n - 1)]) << n;
            }
        }
    }
    EXPECT_EQ(descriptions.removeDuplicates(), 0);
    for (const char *needed : {"On Error GoTo <#1#>_Error", "Property Get <#1#>",
                               "Property Let <#1#>", "For Each <#1#> In <#2#>", "Select Case <#1#>",
                               "Class_Initialize", "Class_Terminate", "\r\n@", "<#9#>"})
        EXPECT_TRUE(allCode.contains(QLatin1String(needed))) << needed;
}

// The file holds the starter blocks exactly as written, in order, with the keys 1 ... n.
TEST(StarterLibrary, HoldsTheStarterBlocksExactly)
{
    test::TestEnvironment env;
    const QString path = createStarterLibrary(env.root());
    std::vector<CodeBlock> expected = starterBlocks();
    for (std::size_t i = 0; i < expected.size(); ++i)
        expected[i].id = std::int32_t(i + 1);
    EXPECT_EQ(CodeBlockRows::readAllBlocks(*dao::DBEngine::Workspaces(0).OpenDatabase(path)),
              expected);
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

namespace {

const QString kWorker = QStringLiteral(TW_LIBRARY_WORKER);

struct KillCase
{
    const char *name;
    int step; // checkpoint of the build at which the process is killed; 0: the last one
};

class KilledCreation : public testing::TestWithParam<KillCase>
{
};

} // namespace

// A creation killed at any point leaves no library (only its temporary file), so that the next
// creation does not refuse with 3204 but makes a complete library, and removes what the killed
// one left.
TEST_P(KilledCreation, LeavesNoLibraryAndTheNextCreationSucceeds)
{
    test::TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/lib/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int blocks = int(starterBlocks().size());
    const int step = GetParam().step > 0 ? GetParam().step : blocks + 2;

    QProcess creation;
    creation.start(kWorker, {QStringLiteral("create"), folder, QString::number(step)});
    ASSERT_TRUE(creation.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(creation.readAll());
    ASSERT_EQ(creation.exitStatus(), QProcess::CrashExit) << output.toStdString();
    ASSERT_TRUE(output.startsWith(QStringLiteral("killed while building ") + folder +
                                  QStringLiteral("twsnip32.mdb.creating-")))
        << output.toStdString();

    const QString path = folder + QStringLiteral("twsnip32.mdb");
    EXPECT_FALSE(QFileInfo::exists(path));
    for (const QString &left : QDir(folder).entryList(QDir::Files))
        EXPECT_TRUE(left.startsWith(QStringLiteral("twsnip32.mdb.creating-")))
            << left.toStdString();

    EXPECT_EQ(createStarterLibrary(folder), path);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("twsnip32.mdb")});
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(
        CodeBlockSources::insertCodeList());
    EXPECT_EQ(rs->RecordCount(), blocks);
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledCreation,
                         testing::Values(KillCase{"after_the_table", 1},
                                         KillCase{"after_the_first_block", 2},
                                         KillCase{"before_the_rename", 0}),
                         [](const testing::TestParamInfo<KillCase> &param) {
                             return std::string(param.param.name);
                         });

// What a creation still running is building stays, as do the files of creations on other
// machines sharing the folder and names of another form: only ended creations are tidied up.
TEST(StarterLibrary, TheFileOfACreationStillRunningStays)
{
    test::TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/lib/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList others{
        QStringLiteral("twsnip32.mdb.creating-elsewhere.example-99999999-0123456789ab"),
        QStringLiteral("twsnip32.mdb.creating-0123456789ab")};
    for (const QString &other : others)
        test::writeFile(folder + other, "another creation's");

    QProcess running;
    running.start(kWorker,
                  {QStringLiteral("create"), folder, QStringLiteral("2"), QStringLiteral("hold")});
    while (!running.canReadLine() && running.waitForReadyRead(120000)) {
    }
    const QString said = QString::fromLocal8Bit(running.readLine()).trimmed();
    const QString prefix = QStringLiteral("holding while building ");
    ASSERT_TRUE(said.startsWith(prefix)) << said.toStdString();
    const QString building = said.mid(prefix.size());

    EXPECT_EQ(createStarterLibrary(folder), folder + QStringLiteral("twsnip32.mdb"));
    EXPECT_TRUE(QFileInfo::exists(building)) << building.toStdString();
    for (const QString &other : others)
        EXPECT_TRUE(QFileInfo::exists(folder + other)) << other.toStdString();
    running.kill();
    EXPECT_TRUE(running.waitForFinished(10000));
}

// The file a creation makes is complete when it gets its name, and nothing else is left.
TEST(StarterLibrary, ACompletedCreationLeavesOnlyTheLibrary)
{
    test::TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/lib/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList seen;
    createStarterLibrary(folder, [&](const QString &building) {
        seen << building;
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("twsnip32.mdb")));
    });
    EXPECT_EQ(seen.size(), int(starterBlocks().size()) + 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("twsnip32.mdb")});
}
