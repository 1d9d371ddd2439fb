#include "platform/profile/PrivateProfile.h"

#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw;
using tw::test::TestEnvironment;

namespace {

const QString kSection = QStringLiteral("Add-Ins32");
const QString kKey = QStringLiteral("twSnipvault32.twSnip");

struct ReadCase
{
    const char *name;
    std::optional<QByteArray> file; // VB.INI in the Windows folder; none: no file
    int size;
    QString text;
    int count;

    friend void PrintTo(const ReadCase &c, std::ostream *out) { *out << c.name; }
};

const ReadCase kReadCases[] = {
    {"MissingFileGivesDefault", std::nullopt, 13, "NotFound", 8},
    {"MissingKeyGivesDefault", "[Add-Ins32]\nother=1\n", 13, "NotFound", 8},
    {"Present", "[Add-Ins32]\ntwSnipvault32.twSnip=0\n", 13, "0", 1},
    {"EmptyValue", "[Add-Ins32]\ntwSnipvault32.twSnip=\n", 13, "", 0},
    {"LongValueIsCut", "[Add-Ins32]\ntwSnipvault32.twSnip=ABCDEFGHIJKLMNOP\n", 13, "ABCDEFGHIJKL",
     12},
    {"DefaultIsCutToo", std::nullopt, 4, "Not", 3},
    {"BufferForTheTerminatorOnly", "[Add-Ins32]\ntwSnipvault32.twSnip=0\n", 1, "", 0},
    {"NoBuffer", "[Add-Ins32]\ntwSnipvault32.twSnip=0\n", 0, "", 0},
    {"NonAsciiCountsCharacters", "[Add-Ins32]\ntwSnipvault32.twSnip=ÄÖÜäöüßéèêëïîôûç\n", 13,
     QString::fromUtf8("ÄÖÜäöüßéèêëï"), 12},
};

class ProfileRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ProfileRead, CopiesValueOrDefault)
{
    const ReadCase &c = GetParam();
    TestEnvironment env;
    if (c.file)
        test::writeFile(env.windowsFolder() + QStringLiteral("/VB.INI"), *c.file);
    const PrivateProfile::Copied copied =
        PrivateProfile::getString(kSection, kKey, u"NotFound", c.size, QStringLiteral("VB.INI"));
    EXPECT_EQ(copied.text, c.text);
    EXPECT_EQ(copied.count, c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, testing::ValuesIn(kReadCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(PrivateProfile, WindowsFolderComesFromWindirElseTheConfigFolder)
{
    TestEnvironment env;
    EXPECT_EQ(PrivateProfile::windowsFolder(), env.windowsFolder());
    EXPECT_EQ(PrivateProfile::resolve(QStringLiteral("VB.INI")),
              env.windowsFolder() + QStringLiteral("/VB.INI"));
    env.set("WINDIR", env.root() + QStringLiteral("/windows"));
    EXPECT_EQ(PrivateProfile::resolve(QStringLiteral("VB.INI")),
              env.root() + QStringLiteral("/windows/VB.INI"));
    test::writeFile(env.root() + QStringLiteral("/windows/VB.INI"), "[Add-Ins32]\nx=1\n");
    EXPECT_EQ(PrivateProfile::getString(kSection, u"x", u"", 13, QStringLiteral("VB.INI")).text,
              QStringLiteral("1"));
    EXPECT_EQ(PrivateProfile::resolve(QStringLiteral("/elsewhere/My.ini")),
              QStringLiteral("/elsewhere/My.ini"));
}

TEST(PrivateProfile, FileNameFoundWithoutRegardToCase)
{
    TestEnvironment env;
    const QString folder = env.windowsFolder();
    test::writeFile(folder + QStringLiteral("/vb.ini"), "[Add-Ins32]\ntwSnipvault32.twSnip=7\n");
    EXPECT_EQ(PrivateProfile::resolve(QStringLiteral("VB.INI")),
              folder + QStringLiteral("/vb.ini"));
    EXPECT_EQ(
        PrivateProfile::getString(kSection, kKey, u"NotFound", 13, QStringLiteral("VB.INI")).text,
        QStringLiteral("7"));
    EXPECT_EQ(PrivateProfile::writeString(kSection, kKey, u"0", QStringLiteral("VB.INI")), 1);
    EXPECT_EQ(test::readFile(folder + QStringLiteral("/vb.ini")),
              QStringLiteral("[Add-Ins32]\ntwSnipvault32.twSnip=0\n"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/VB.INI")));

    // The exact name wins over one that differs in case.
    test::writeFile(folder + QStringLiteral("/VB.INI"), "");
    EXPECT_EQ(PrivateProfile::resolve(QStringLiteral("VB.INI")),
              folder + QStringLiteral("/VB.INI"));
}

TEST(PrivateProfile, WriteCreatesFolderAndFile)
{
    TestEnvironment env;
    EXPECT_EQ(PrivateProfile::writeString(kSection, kKey, u"0", QStringLiteral("VB.INI")), 1);
    EXPECT_EQ(test::readFile(env.windowsFolder() + QStringLiteral("/VB.INI")),
              QStringLiteral("[Add-Ins32]\ntwSnipvault32.twSnip=0\n"));
}

TEST(PrivateProfile, WriteKeepsEveryOtherLineAndTheFileMode)
{
    TestEnvironment env;
    const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
    test::writeFile(path, "; written by hand\r\n[Add-Ins16]\r\nold=1\r\n\r\n[Add-Ins32]\r\n"
                          "other.Connect=0\r\n\r\n[Options]\r\nnot a pair\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(PrivateProfile::writeString(kSection, kKey, u"0", QStringLiteral("VB.INI")), 1);
    EXPECT_EQ(test::readFile(path),
              QStringLiteral("; written by hand\r\n[Add-Ins16]\r\nold=1\r\n\r\n[Add-Ins32]\r\n"
                             "other.Connect=0\r\ntwSnipvault32.twSnip=0\r\n\r\n[Options]\r\n"
                             "not a pair\r\n"));
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                            QFile::WriteUser | QFile::ReadGroup);
    EXPECT_EQ(QDir(env.windowsFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("VB.INI")});
}

struct FailureCase
{
    const char *name;
    bool needsPermissions; // permission bits that do not bind root: run as an unprivileged user
    // Prepares the failure; returns the path of the file whose bytes must survive, if any.
    std::function<QString(TestEnvironment &)> prepare;

    friend void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }
};

const QByteArray kOldText = "; keep me\n[Add-Ins32]\nother=1\n";

const FailureCase kFailureCases[] = {
    // A mode that grants write to nobody binds everyone, root included.
    {"ReadOnlyFile", false,
     [](TestEnvironment &env) {
         const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
         test::writeFile(path, kOldText);
         QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup |
                                         QFile::ReadOther);
         return path;
     }},
    {"ReadOnlyForItsOwner", true,
     [](TestEnvironment &env) {
         const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
         test::writeFile(path, kOldText);
         QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup |
                                         QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
         return path;
     }},
    {"ReadOnlyFolder", true,
     [](TestEnvironment &env) {
         const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
         test::writeFile(path, kOldText);
         QFile::setPermissions(env.windowsFolder(), QFile::ReadOwner | QFile::ExeOwner |
                                                        QFile::ReadUser | QFile::ExeUser);
         return path;
     }},
    {"UnreadableFileIsNotOverwritten", true,
     [](TestEnvironment &env) {
         const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
         test::writeFile(path, kOldText);
         QFile::setPermissions(path, QFile::WriteOwner | QFile::WriteUser);
         return path;
     }},
    {"FolderCannotBeCreated", false,
     [](TestEnvironment &env) {
         const QString blocker = env.root() + QStringLiteral("/not-a-folder");
         test::writeFile(blocker, kOldText);
         env.set("WINDIR", blocker + QStringLiteral("/windows"));
         return blocker;
     }},
    {"FileNameIsAFolder", false,
     [](TestEnvironment &env) {
         QDir().mkpath(env.windowsFolder() + QStringLiteral("/VB.INI"));
         return QString();
     }},
};

class ProfileWriteFailure : public testing::TestWithParam<FailureCase>
{
};

TEST_P(ProfileWriteFailure, ReturnsZeroAndLeavesTheOldFileWhole)
{
    const FailureCase &c = GetParam();
    if (c.needsPermissions)
        TW_RUN_UNPRIVILEGED();
    TestEnvironment env;
    const QString kept = c.prepare(env);
    const int result = PrivateProfile::writeString(kSection, kKey, u"0", QStringLiteral("VB.INI"));
    QFile::setPermissions(env.windowsFolder(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(result, 0);
    if (!kept.isEmpty()) {
        QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(test::readFile(kept), QString::fromUtf8(kOldText));
    }
    EXPECT_EQ(QDir(env.windowsFolder()).entryList(QDir::Files | QDir::Hidden).size(),
              kept.startsWith(env.windowsFolder()) ? 1 : 0)
        << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteFailure, testing::ValuesIn(kFailureCases),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(PrivateProfile, UnreadableOrFolderGivesTheDefault)
{
    TestEnvironment env;
    QDir().mkpath(env.windowsFolder() + QStringLiteral("/VB.INI"));
    EXPECT_EQ(
        PrivateProfile::getString(kSection, kKey, u"NotFound", 13, QStringLiteral("VB.INI")).count,
        8);
}

TEST(PrivateProfile, WriteRefusesWhatALineCannotHold)
{
    TestEnvironment env;
    EXPECT_EQ(PrivateProfile::writeString(kSection, kKey, u"a\nb", QStringLiteral("VB.INI")), 0);
    EXPECT_EQ(PrivateProfile::writeString(u"x]", kKey, u"0", QStringLiteral("VB.INI")), 0);
    EXPECT_EQ(PrivateProfile::writeString(kSection, kKey, u"0", QString()), 0);
    EXPECT_FALSE(QFile::exists(env.windowsFolder() + QStringLiteral("/VB.INI")));
}

// Root rewrites a file that it may write but does not own: the new file is the old one's.
TEST(PrivateProfile, RewriteKeepsTheOwnerAndModeOfTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand the file to another user";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    TestEnvironment env;
    const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
    test::writeFile(path, "[Add-Ins32]\nother=1\n");
    const QByteArray native = QFile::encodeName(path);
    // Write granted to the group only: Qt's own replacement would add the owner's.
    ASSERT_EQ(::chmod(native.constData(), 0460), 0);
    ASSERT_EQ(::chown(native.constData(), nobody->pw_uid, nobody->pw_gid), 0);

    EXPECT_EQ(PrivateProfile::writeString(kSection, kKey, u"0", QStringLiteral("VB.INI")), 1);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(native.constData(), &after), 0);
    EXPECT_EQ(after.st_uid, nobody->pw_uid);
    EXPECT_EQ(after.st_gid, nobody->pw_gid);
    EXPECT_EQ(after.st_mode & 07777, 0460u);
    EXPECT_EQ(test::readFile(path),
              QStringLiteral("[Add-Ins32]\nother=1\ntwSnipvault32.twSnip=0\n"));
}

// Starts the helper program that writes into a profile file from a process of its own.
void startWriter(QProcess &writer, const QStringList &arguments)
{
    writer.start(QStringLiteral(TW_PROFILE_WRITER), arguments);
    ASSERT_TRUE(writer.waitForStarted(60000)) << writer.errorString().toStdString();
}

// The original platform serialized its profile functions; here two processes writing different
// keys into one file at once keep every key whose write reported success.
TEST(PrivateProfile, TwoProcessesWritingDifferentKeysKeepEveryKey)
{
    constexpr int kCount = 1000;
    TestEnvironment env;
    const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
    test::writeFile(path, "; two writers\n[Keys]\n");
    QProcess first;
    QProcess second;
    startWriter(first,
                {QStringLiteral("write"), path, QStringLiteral("A"), QString::number(kCount)});
    startWriter(second,
                {QStringLiteral("write"), path, QStringLiteral("B"), QString::number(kCount)});
    for (QProcess *writer : {&first, &second}) {
        ASSERT_TRUE(writer->waitForFinished(100000)) << writer->errorString().toStdString();
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
        EXPECT_EQ(writer->readAllStandardOutput(), QByteArray::number(kCount) + '\n')
            << "every write reports success";
    }
    int kept = 0;
    for (const QString &prefix : {QStringLiteral("A"), QStringLiteral("B")}) {
        for (int i = 1; i <= kCount; ++i) {
            const PrivateProfile::Copied copied =
                PrivateProfile::getString(u"Keys", prefix + QString::number(i), u"lost", 13, path);
            kept += copied.text == QString::number(i) ? 1 : 0;
        }
    }
    EXPECT_EQ(kept, 2 * kCount) << "keys kept of " << 2 * kCount;
    EXPECT_EQ(QDir(env.windowsFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("VB.INI")})
        << "no lock file is left behind";
}

// The kernel drops the lock of a process that dies: the lock file it leaves behind does not
// stop the next writer, which removes it.
TEST(PrivateProfile, AWriterKilledHoldingTheLockBlocksNobody)
{
    TestEnvironment env;
    const QString path = env.windowsFolder() + QStringLiteral("/VB.INI");
    test::writeFile(path, "[Add-Ins32]\n");
    QProcess holder;
    startWriter(holder, {QStringLiteral("hold"), path});
    while (!holder.canReadLine())
        ASSERT_TRUE(holder.waitForReadyRead(60000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine(), "locked\n");
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".lock")));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(60000));

    EXPECT_EQ(PrivateProfile::writeString(kSection, kKey, u"0", QStringLiteral("VB.INI")), 1);
    EXPECT_EQ(test::readFile(path), QStringLiteral("[Add-Ins32]\ntwSnipvault32.twSnip=0\n"));
    EXPECT_EQ(QDir(env.windowsFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("VB.INI")});
}

} // namespace
