/*
 * Starts each installed program with --version and checks that it ends normally, exits with 0,
 * prints exactly its name and the version, and writes nothing to standard error. A row of the case
 * table supplies both the path to run and the name, which serves as the expected first word and,
 * with dashes replaced, as the test's name.
 */
#include <algorithm>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct ProgramCase
{
    const char *name;
    const char *path;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows the program's name
// instead of the struct's raw bytes.
void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramVersion : public testing::TestWithParam<ProgramCase>
{
};

// Every installed program, as a package check or a user asks it.
const ProgramCase kPrograms[] = {
    {"twsnipvault32", TW_SNIPVAULT_EXE},
    {"twsnip-ide", TW_IDE_EXE},
    {"twsnip-automation", TW_AUTOMATION_EXE},
    {"twsnip", TW_SNIP_EXE},
};

} // namespace

// No display and no session bus are needed to ask: the answer comes before either is opened.
TEST_P(ProgramVersion, PrintsItsNameAndTheProjectsVersion)
{
    const ProgramCase &c = GetParam();
    QProcess process;
    // Starts from the full environment, so that search paths and the like stay in place, and takes
    // out just the display and bus variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(c.path), {QStringLiteral("--version")});
    // Also false when the program could not be started, which is why errorString is shown; the
    // checks below mean nothing without a finished process, so the test stops here.
    ASSERT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("%1 %2\n").arg(QString::fromUtf8(c.name), QStringLiteral(TW_VERSION)));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
}

INSTANTIATE_TEST_SUITE_P(Installed, ProgramVersion, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<ProgramCase> &param) {
                             // GoogleTest takes only letters, digits and underscores in a case
                             // name: "twsnip-ide" becomes "twsnip_ide".
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
