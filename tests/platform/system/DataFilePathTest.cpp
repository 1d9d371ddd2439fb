#include "platform/system/DataFilePath.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

struct LookupCase
{
    const char *name;
    // Entries made under the scratch root: a file when it has a dot in its last element, else
    // a folder.
    std::vector<const char *> entries;
    const char *programFolder;
    const char *wanted;
    const char *expected; // under the scratch root
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class DataFilePathTest : public testing::TestWithParam<LookupCase>
{
};

// A build tree has its data beside the program; an installed tree (here unpacked into a scratch
// root, as a package is) has it in share/tarrowind-snipvault beside bin.
const LookupCase kLookupCases[] = {
    {"BuildTree", {"build/main/twsnip.hlp"}, "build/main", "twsnip.hlp", "build/main/twsnip.hlp"},
    {"Installed",
     {"usr/bin", "usr/share/tarrowind-snipvault/twsnip.hlp"},
     "usr/bin",
     "twsnip.hlp",
     "usr/share/tarrowind-snipvault/twsnip.hlp"},
    {"BesideWinsOverInstalled",
     {"usr/bin/twsnip.hlp", "usr/share/tarrowind-snipvault/twsnip.hlp"},
     "usr/bin",
     "twsnip.hlp",
     "usr/bin/twsnip.hlp"},
    // Nowhere: the installed place, so that the message about it names where it belongs.
    {"Missing", {"usr/bin"}, "usr/bin", "twsnip.hlp", "usr/share/tarrowind-snipvault/twsnip.hlp"},
    {"FolderBuildTree", {"build/host/samples"}, "build/host", "samples", "build/host/samples"},
    {"FolderInstalled",
     {"opt/tw/bin", "opt/tw/share/tarrowind-snipvault/samples"},
     "opt/tw/bin",
     "samples",
     "opt/tw/share/tarrowind-snipvault/samples"},
};

} // namespace

TEST_P(DataFilePathTest, FindsTheFileBesideTheProgramElseInTheInstalledDataFolder)
{
    const LookupCase &c = GetParam();
    TestEnvironment env;
    const QString root = env.root() + u'/';
    for (const char *entry : c.entries) {
        const QString path = root + QString::fromUtf8(entry);
        if (path.section(u'/', -1).contains(u'.')) {
            ASSERT_TRUE(QDir().mkpath(path.section(u'/', 0, -2)));
            writeFile(path, "help");
        } else {
            ASSERT_TRUE(QDir().mkpath(path));
        }
    }
    EXPECT_EQ(dataFilePath(root + QString::fromUtf8(c.programFolder), QString::fromUtf8(c.wanted)),
              root + QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFilePathTest, testing::ValuesIn(kLookupCases),
                         [](const testing::TestParamInfo<LookupCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(DataFilePath, InstalledDataFolderIsFoundFromTheProgramsFolder)
{
    EXPECT_EQ(installedDataFolder(QStringLiteral("/usr/bin")),
              QStringLiteral("/usr/share/tarrowind-snipvault"));
    // A tree unpacked elsewhere keeps its own data.
    EXPECT_EQ(installedDataFolder(QStringLiteral("/tmp/root/usr/bin")),
              QStringLiteral("/tmp/root/usr/share/tarrowind-snipvault"));
}

TEST(DataFilePath, TheRunningProgramLooksFromItsOwnFolder)
{
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_EQ(dataFilePath(QStringLiteral("no-such-data-file.txt")),
              dataFilePath(folder, QStringLiteral("no-such-data-file.txt")));
    EXPECT_EQ(dataFilePath(QStringLiteral("no-such-data-file.txt")),
              installedDataFolder(folder) + QStringLiteral("/no-such-data-file.txt"));
}
