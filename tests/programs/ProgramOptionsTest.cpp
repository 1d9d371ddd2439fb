// The installed programs as a script meets them: --help, --version and bad usage, run as
// processes with no display, no session bus and no runtime folder.
#include "support/CaseName.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using tw::test::TestEnvironment;

const QString kVersion = QStringLiteral(TW_VERSION);

struct Program
{
    const char *name;
    QString path;
};

const Program kSnipvault{"twsnipvault32", QStringLiteral(TW_SNIPVAULT_EXE)};
const Program kIde{"twsnip-ide", QStringLiteral(TW_IDE_EXE)};
const Program kAutomation{"twsnip-automation", QStringLiteral(TW_AUTOMATION_EXE)};
const Program kSnip{"twsnip", QStringLiteral(TW_SNIP_EXE)};

struct ProgramRun
{
    int status = -1;
    QString out;
    QString err;
};

// The program started as from a shell without a desktop session: neither a display, nor a
// session bus, nor XDG_RUNTIME_DIR, nor a Qt platform asked for.
ProgramRun run(const Program &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program.path, arguments);
    ProgramRun result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.name << " did not finish: " << process.errorString().toStdString();
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// What a bad usage looks like: one line that says what is wrong, one that says where to look.
QString usageError(const Program &program, const QString &message)
{
    const QString name = QString::fromLatin1(program.name);
    return QStringLiteral("%1: %2\nSee '%1 --help'.\n").arg(name, message);
}

struct OptionCase
{
    const char *name;
    Program program;
    QStringList arguments;
    int status;
    QString firstOutLine; // of standard output; empty when nothing is written there
    QString err;          // the whole of standard error
};

void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << c.program.name << ' ' << c.arguments.join(u' ').toStdString();
}

std::vector<OptionCase> standardCases(const Program &program, const QString &usageLine)
{
    return {
        {"help", program, {"--help"}, 0, usageLine, {}},
        {"h", program, {"-h"}, 0, usageLine, {}},
        {"version",
         program,
         {"--version"},
         0,
         QString::fromLatin1(program.name) + u' ' + kVersion,
         {}},
    };
}

std::vector<OptionCase> snipvaultCases()
{
    const Program &p = kSnipvault;
    auto cases = standardCases(p, QStringLiteral("Usage: twsnipvault32 [COMMAND]"));
    cases.insert(
        cases.end(),
        {
            {"unknown long option", p, {"--x"}, 2, {}, usageError(p, "unknown option '--x'")},
            {"unknown short option", p, {"-x"}, 2, {}, usageError(p, "unknown option '-x'")},
            {"unknown option after Qt's",
             p,
             {"-style", "fusion", "--x"},
             2,
             {},
             usageError(p, "unknown option '--x'")},
            {"word that is no command",
             p,
             {"library"},
             2,
             {},
             usageError(p, "unexpected argument 'library'")},
            {"command after Qt's options",
             p,
             {"-reverse", "--regserver"},
             2,
             {},
             usageError(p, "--regserver must come first")},
            {"command without its folder",
             p,
             {"--create-library"},
             2,
             {},
             usageError(p, "usage: twsnipvault32 --create-library FOLDER|URI")},
            {"command with one argument too many",
             p,
             {"--regserver", "now"},
             2,
             {},
             usageError(p, "usage: twsnipvault32 --regserver")},
        });
    return cases;
}

std::vector<OptionCase> ideCases()
{
    const Program &p = kIde;
    const QString noDisplay =
        QStringLiteral("twsnip-ide: there is no display to show the IDE on.\n"
                       "Run it in a desktop session, or under a virtual X server:\n"
                       "  xvfb-run -a twsnip-ide [project.vbp | folder]\n");
    auto cases =
        standardCases(p, QStringLiteral("Usage: twsnip-ide [--quit-when-ready] [--in-process] "
                                        "[project.vbp | folder]"));
    cases.insert(
        cases.end(),
        {
            {"unknown long option", p, {"--x"}, 2, {}, usageError(p, "unknown option '--x'")},
            {"unknown short option",
             p,
             {"-x", "Sample.vbp"},
             2,
             {},
             usageError(p, "unknown option '-x'")},
            {"two projects",
             p,
             {"a.vbp", "b.vbp"},
             2,
             {},
             usageError(p, "more than one project: 'a.vbp' and 'b.vbp'")},
            {"load at startup without a ProgID",
             p,
             {"--load-at-startup"},
             2,
             {},
             usageError(p, "--load-at-startup takes one ProgID and nothing else")},
            // Qt's own options are QApplication's: past the options, to the display.
            {"Qt's platform option", p, {"-platform", "offscreen"}, 3, {}, noDisplay},
            {"Qt's style options",
             p,
             {"-style", "fusion", "-reverse", "Sample.vbp"},
             3,
             {},
             noDisplay},
        });
    return cases;
}

std::vector<OptionCase> automationCases()
{
    const Program &p = kAutomation;
    auto cases = standardCases(p, QStringLiteral("Usage: twsnip-automation PROGID --members"));
    cases.insert(
        cases.end(),
        {
            {"unknown long option", p, {"--x"}, 2, {}, usageError(p, "unknown option '--x'")},
            {"unknown short option",
             p,
             {"-x", "Count"},
             2,
             {},
             usageError(p, "unknown option '-x'")},
            {"ProgID without a member",
             p,
             {"twSnipvault32.QIexChange"},
             2,
             {},
             usageError(p, "no member to call on twSnipvault32.QIexChange: give one, "
                           "or --members")},
            {"option in place of a member",
             p,
             {"twSnipvault32.QIexChange", "--x"},
             2,
             {},
             usageError(p, "'--x' is not a member name")},
        });
    return cases;
}

// twsnip keeps its own pointer to its help command.
std::vector<OptionCase> snipCases()
{
    const Program &p = kSnip;
    auto cases = standardCases(p, QStringLiteral("Usage: twsnip [--library FOLDER|URI] COMMAND "
                                                 "[ARGUMENTS]"));
    cases.push_back({"unknown long option",
                     p,
                     {"--x"},
                     2,
                     {},
                     QStringLiteral("twsnip: unknown option '--x'\nSee 'twsnip help'.\n")});
    return cases;
}

class ProgramOptions : public testing::TestWithParam<OptionCase>
{
protected:
    TestEnvironment env; // nothing a program might write lands in the user's folders
};

TEST_P(ProgramOptions, AnswersWithoutADisplayOrABus)
{
    const OptionCase &c = GetParam();
    const ProgramRun r = run(c.program, c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out.section(u'\n', 0, 0), c.firstOutLine);
    if (!c.firstOutLine.isEmpty()) {
        EXPECT_TRUE(r.out.endsWith(u'\n'));
    }
    EXPECT_EQ(r.err, c.err);
}

const auto caseName = [](const testing::TestParamInfo<OptionCase> &param) {
    return tw::test::caseName(param.param.name);
};
INSTANTIATE_TEST_SUITE_P(Twsnipvault32, ProgramOptions, testing::ValuesIn(snipvaultCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(TwsnipIde, ProgramOptions, testing::ValuesIn(ideCases()), caseName);
INSTANTIATE_TEST_SUITE_P(TwsnipAutomation, ProgramOptions, testing::ValuesIn(automationCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Twsnip, ProgramOptions, testing::ValuesIn(snipCases()), caseName);

// The environment variables that the manual page's ENVIRONMENT section names.
QStringList manPageVariables(const char *program)
{
    QFile page(QStringLiteral(TW_MAN_DIR "/%1.1").arg(QString::fromLatin1(program)));
    if (!page.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << page.fileName().toStdString();
        return {};
    }
    const QString text = QString::fromUtf8(page.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("\n.SH ENVIRONMENT\n"));
    const qsizetype end = text.indexOf(QStringLiteral("\n.SH "), start + 1);
    const QString section = text.mid(start, end - start);
    QStringList names;
    static const QRegularExpression bold(QStringLiteral("^\\.BR? (.*)$"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression variable(QStringLiteral("\\b[A-Z][A-Z_]*[A-Z]\\b"));
    for (const auto &line : bold.globalMatch(section)) {
        for (const auto &word : variable.globalMatch(line.captured(1)))
            names.append(word.captured());
    }
    names.removeDuplicates();
    return names;
}

class HelpText : public testing::TestWithParam<Program>
{
};

// --help says what the manual page says a program reads: its files and every variable.
TEST_P(HelpText, NamesTheFilesAndEveryVariableOfTheManualPage)
{
    const Program &program = GetParam();
    const ProgramRun r = run(program, {"--help"});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nFiles:\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nEnvironment:\n"))) << r.out.toStdString();
    const QStringList variables = manPageVariables(program.name);
    EXPECT_GE(variables.size(), 1);
    for (const QString &name : variables) {
        EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name))))
            << program.name << " --help does not name " << name.toStdString();
    }
    EXPECT_TRUE(r.out.contains(QStringLiteral("--version"))) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpText, testing::Values(kSnipvault, kIde, kAutomation),
                         [](const testing::TestParamInfo<Program> &param) {
                             return tw::test::caseName(param.param.name);
                         });

} // namespace
