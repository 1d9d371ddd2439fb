#include "main/basTwSnipMain.h"

#include "platform/runtime/PlatformError.h"
#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

using namespace tw;
using namespace tw::basTwSnipMain;
using tw::test::TestEnvironment;
using Shown = ScriptedMessageBox::Shown;

namespace {

const QString kSuccess = QStringLiteral(
    "Tarrowind Snipvault was succesfully registerd as VB4 Addin\r\nActivate it by Add-In Manager");
const QString kFailure =
    QStringLiteral("Error registering Tarrowind Snipvault as VB4 Addin\r\nError: 0 - ");
const QString kTitle = QStringLiteral("Tarrowind Snipvault");
const Shown kSuccessBox{kSuccess, 64, kTitle};
const Shown kFailureBox{kFailure, 16, kTitle};

QString vbIni(const TestEnvironment &env)
{
    return env.windowsFolder() + QStringLiteral("/VB.INI");
}

struct StartCase
{
    const char *name;
    std::optional<QByteArray> before; // none: no VB.INI
    std::int16_t code;
    std::optional<QByteArray> after; // none: the file is left byte for byte

    friend void PrintTo(const StartCase &c, std::ostream *out) { *out << c.name; }
};

const StartCase kStartCases[] = {
    {"NoFile", std::nullopt, kRegistered, "[Add-Ins32]\ntwSnipvault32.twSnip=0\n"},
    {"NoSection", "[Add-Ins16]\r\nold=0\r\n", kRegistered,
     "[Add-Ins16]\r\nold=0\r\n\r\n[Add-Ins32]\r\ntwSnipvault32.twSnip=0\r\n"},
    {"NoKey", "; mine\n[Add-Ins32]\nother.Connect=0\n\n[Later]\n", kRegistered,
     "; mine\n[Add-Ins32]\nother.Connect=0\ntwSnipvault32.twSnip=0\n\n[Later]\n"},
    {"ValueOne", "[Add-Ins32]\ntwSnipvault32.twSnip=1\n", kNothingToDo, std::nullopt},
    {"ValueZero", "[Add-Ins32]\r\ntwSnipvault32.twSnip=0\r\n", kNothingToDo, std::nullopt},
    {"ValueEmpty", "[Add-Ins32]\ntwSnipvault32.twSnip=\n", kNothingToDo, std::nullopt},
    {"KeyInOtherCase", "[ADD-INS32]\nTWSNIPVAULT32.TWSNIP=1\n", kNothingToDo, std::nullopt},
    {"ValueNotFoundCountsAsAbsent", "[Add-Ins32]\ntwSnipvault32.twSnip=NotFound\n", kRegistered,
     "[Add-Ins32]\ntwSnipvault32.twSnip=0\n"},
    {"ValueNotFoundInOtherCaseIsPresent", "[Add-Ins32]\ntwSnipvault32.twSnip=notfound\n",
     kNothingToDo, std::nullopt},
    {"LongValueIsPresent", "[Add-Ins32]\ntwSnipvault32.twSnip=NotFound-and-more\n", kNothingToDo,
     std::nullopt},
};

class Start : public testing::TestWithParam<StartCase>
{
};

TEST_P(Start, RegistersWhenTheLineIsMissing)
{
    const StartCase &c = GetParam();
    TestEnvironment env;
    if (c.before)
        test::writeFile(vbIni(env), *c.before);

    ScriptedMessageBox box;
    EXPECT_EQ(RegAddIn(box), c.code);
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(test::readFile(vbIni(env)), QString::fromUtf8(c.after ? *c.after : *c.before));

    // A second start finds the line and stays silent; so does Main on a registered file.
    Main(box);
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(test::readFile(vbIni(env)), QString::fromUtf8(c.after ? *c.after : *c.before));
}

INSTANTIATE_TEST_SUITE_P(Cases, Start, testing::ValuesIn(kStartCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(Main, SuccessMessageOnceThenSilent)
{
    TestEnvironment env;
    ScriptedMessageBox box;
    Main(box);
    Main(box);
    EXPECT_EQ(box.shown(), std::vector<Shown>{kSuccessBox});
    EXPECT_EQ(test::readFile(vbIni(env)), QStringLiteral("[Add-Ins32]\ntwSnipvault32.twSnip=0\n"));
}

TEST(Main, UnwritableIniGivesTheFailureMessage)
{
    TestEnvironment env;
    // A regular file where the Windows folder belongs defeats every user, root included.
    const QString blocker = env.root() + QStringLiteral("/windows");
    test::writeFile(blocker, "[Add-Ins32]\n");
    env.set("WINDIR", blocker);
    ScriptedMessageBox box;
    EXPECT_EQ(RegAddIn(box), kRegisterFailed);
    Main(box);
    EXPECT_EQ(box.shown(), std::vector<Shown>{kFailureBox});
    EXPECT_EQ(test::readFile(blocker), QStringLiteral("[Add-Ins32]\n"));
}

struct ReadOnlyCase
{
    const char *name;
    bool unprivileged; // permission bits that do not bind root: run as an unprivileged user
    QFile::Permissions file;
    QFile::Permissions folder;

    friend void PrintTo(const ReadOnlyCase &c, std::ostream *out) { *out << c.name; }
};

constexpr QFile::Permissions kReadable =
    QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions kOpenFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

const ReadOnlyCase kReadOnlyCases[] = {
    // Write granted to nobody: read-only for root as well.
    {"ReadOnlyFile", false, kReadable, kOpenFolder},
    {"ReadOnlyForItsOwner", true, kReadable | QFile::WriteGroup | QFile::WriteOther, kOpenFolder},
    {"ReadOnlyFolder", true, kReadable | QFile::WriteOwner | QFile::WriteUser,
     QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser},
};

class ReadOnlyIni : public testing::TestWithParam<ReadOnlyCase>
{
};

TEST_P(ReadOnlyIni, GivesTheFailureMessageAndStaysWhole)
{
    const ReadOnlyCase &c = GetParam();
    if (c.unprivileged)
        TW_RUN_UNPRIVILEGED();
    TestEnvironment env;
    const QByteArray before = "; mine\r\n[Add-Ins32]\r\n";
    test::writeFile(vbIni(env), before);
    QFile::setPermissions(vbIni(env), c.file);
    QFile::setPermissions(env.windowsFolder(), c.folder);
    ScriptedMessageBox box;
    EXPECT_EQ(RegAddIn(box), kRegisterFailed);
    Main(box);
    QFile::setPermissions(env.windowsFolder(), kOpenFolder);
    ASSERT_EQ(box.shown(), std::vector<Shown>{kFailureBox});
    EXPECT_EQ(box.shown().front().text,
              QStringLiteral("Error registering Tarrowind Snipvault as VB4 Addin\r\nError: 0 - "));
    EXPECT_EQ(test::readFile(vbIni(env)), QString::fromUtf8(before));
    // The owner's, group's and others' bits; those of the current user depend on who runs.
    const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(vbIni(env)) & modeBits, c.file & modeBits);
    EXPECT_EQ(QDir(env.windowsFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("VB.INI")});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyIni, testing::ValuesIn(kReadOnlyCases),
                         [](const auto &param) { return std::string(param.param.name); });

// Profile functions that raise a given number of times before they do the real thing.
struct FlakyProfile
{
    int readFailures = 0;
    int writeFailures = 0;
    int reads = 0;
    int writes = 0;

    ProfileFunctions functions()
    {
        ProfileFunctions f;
        f.getString = [this](QStringView section, QStringView key, QStringView def, int size,
                             const QString &file) {
            ++reads;
            if (readFailures-- > 0)
                throw PlatformError(53);
            return PrivateProfile::getString(section, key, def, size, file);
        };
        f.writeString = [this](QStringView section, QStringView key, QStringView value,
                               const QString &file) {
            ++writes;
            if (writeFailures-- > 0)
                throw PlatformError(Err::PathFileAccess);
            return PrivateProfile::writeString(section, key, value, file);
        };
        return f;
    }
};

const Shown kReadPrompt{
    QStringLiteral("Error in 'RegAddIn' in module 'basTwSnipMain'\r\nErr: 53 - File not found"), 50,
    QStringLiteral("Tarrowind Snipvault 32 for VB4")};
const Shown kWritePrompt{
    QStringLiteral(
        "Error in 'RegAddIn' in module 'basTwSnipMain'\r\nErr: 75 - Path/File access error"),
    50, QStringLiteral("Tarrowind Snipvault 32 for VB4")};

TEST(RegAddIn, RetryRunsTheFailedStepAgain)
{
    TestEnvironment env;
    FlakyProfile profile{.readFailures = 1, .writeFailures = 2};
    ScriptedMessageBox box;
    box.answer(MsgAnswer::Retry).answer(MsgAnswer::Retry).answer(MsgAnswer::Retry);
    Main(box, profile.functions());
    EXPECT_EQ(box.shown(),
              (std::vector<Shown>{kReadPrompt, kWritePrompt, kWritePrompt, kSuccessBox}));
    EXPECT_EQ(profile.reads, 2);
    EXPECT_EQ(profile.writes, 3);
    EXPECT_EQ(test::readFile(vbIni(env)), QStringLiteral("[Add-Ins32]\ntwSnipvault32.twSnip=0\n"));
}

TEST(RegAddIn, AbortOrIgnoreEndsWithoutAnotherMessage)
{
    struct GiveUp
    {
        int answer;
        int readFailures;
        int writeFailures;
        Shown prompt;
    };
    for (const GiveUp &c :
         {GiveUp{MsgAnswer::Abort, 1, 0, kReadPrompt}, GiveUp{MsgAnswer::Ignore, 1, 0, kReadPrompt},
          GiveUp{MsgAnswer::Abort, 0, 1, kWritePrompt},
          GiveUp{MsgAnswer::Ignore, 0, 1, kWritePrompt}}) {
        TestEnvironment env;
        FlakyProfile profile{.readFailures = c.readFailures, .writeFailures = c.writeFailures};
        ScriptedMessageBox box;
        box.answer(c.answer);
        EXPECT_EQ(RegAddIn(box, profile.functions()), kNothingToDo);
        box.answer(c.answer);
        Main(box, FlakyProfile{.readFailures = c.readFailures, .writeFailures = c.writeFailures}
                      .functions());
        EXPECT_EQ(box.shown(), (std::vector<Shown>{c.prompt, c.prompt}));
        EXPECT_FALSE(QFile::exists(vbIni(env)));
    }
}

} // namespace
