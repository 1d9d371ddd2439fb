/*
 * Checks the D-Bus service files that let a bus start a program by name, at three levels. The
 * first tests compare the generated text and the quoting of its Exec line. The next ones write and
 * remove files below a data folder of their own and check the errors, the folder rules and what is
 * left on disk after a failure. The last ones put a private bus on that folder and let it start
 * shell scripts, which shows that the quoting and the error reports agree with a real dbus-daemon.
 */
#include "platform/automation/dbus/ServiceFiles.h"

#include "platform/automation/dbus/AutomationBus.h"

#include "support/ErrorMatchers.h"
#include "support/PrivateBus.h"
#include "support/QStringPrinter.h"
#include "support/TestEnvironment.h"
#include "support/Unprivileged.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include <sys/stat.h>

using namespace tw;
using namespace tw::test;

namespace {

// Has the two dot-separated elements that a well-known bus name needs at the least. The expected
// file texts and messages below repeat it literally, so they change together with it.
const QString kBusName = QStringLiteral("twSnipvault32.twSnip");

// A test environment whose data folder ($XDG_DATA_HOME) is its own.
class DataHome : public TestEnvironment
{
public:
    // Sets the variable without creating the folder. Tests rely on this: when a call is refused,
    // they check that the data folder still does not exist.
    DataHome() { set("XDG_DATA_HOME", dataHome()); }
    QString dataHome() const { return root() + QStringLiteral("/data"); }
    QString services() const { return dataHome() + QStringLiteral("/dbus-1/services"); }
};

// The marker for a file that cannot be opened keeps it apart from an empty one, so a comparison
// fails with a readable cause.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_EQ returns from the function it stands in, which is why this one returns void. A failure
// ends this helper and marks the test as failed, but the calling test runs on.
void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

struct TextCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char *name;
    QString executable;
    QStringList arguments;
    QString exec; // the Exec line as the file holds it

    // GoogleTest finds this by argument lookup and prints the case by its name; without it the
    // parameter would be shown as raw bytes.
    friend void PrintTo(const TextCase &c, std::ostream *out) { *out << c.name; }
};

class ServiceFileText : public testing::TestWithParam<TextCase>
{
};

// dbus-daemon splits Exec as a shell would, without expansion, after the key file's own escapes
// (a doubled backslash, \n, \t, \r): every word that is not plain goes in single quotes.
const TextCase kTextCases[] = {
    {"Plain",
     QStringLiteral("/opt/tw/twsnipvault32"),
     {QStringLiteral("--automation-server")},
     QStringLiteral("Exec=/opt/tw/twsnipvault32 --automation-server")},
    {"SpacesInThePath",
     QStringLiteral("/opt/Tarrowind Snipvault/twsnipvault32"),
     {QStringLiteral("--automation-server")},
     QStringLiteral("Exec='/opt/Tarrowind Snipvault/twsnipvault32' --automation-server")},
    {"SingleQuote",
     QStringLiteral("/home/o'brien/tw"),
     {QStringLiteral("it's")},
     QStringLiteral(R"(Exec='/home/o'\\''brien/tw' 'it'\\''s')")},
    {"DoubleQuotes",
     QStringLiteral("/srv/\"quoted\"/tw"),
     {QStringLiteral("say \"hi\"")},
     QStringLiteral(R"(Exec='/srv/"quoted"/tw' 'say "hi"')")},
    {"Backslashes",
     QStringLiteral("/srv/back\\slash/tw"),
     {QStringLiteral("end\\")},
     QStringLiteral(R"(Exec='/srv/back\\slash/tw' 'end\\')")},
    {"NonAscii",
     QStringLiteral("/home/jürgen/Программы/tw"),
     {QStringLiteral("✓")},
     QStringLiteral("Exec='/home/jürgen/Программы/tw' '✓'")},
    {"ShellCharactersStayLiteral",
     QStringLiteral("/opt/tw"),
     {QStringLiteral("$HOME"), QStringLiteral("#no comment"), QStringLiteral("*"),
      QStringLiteral("~"), QStringLiteral("a;b"), QStringLiteral("`x`")},
     QStringLiteral("Exec=/opt/tw '$HOME' '#no comment' '*' '~' 'a;b' '`x`'")},
    {"EmptyArgument",
     QStringLiteral("/opt/tw"),
     {QString(), QStringLiteral("x")},
     QStringLiteral("Exec=/opt/tw '' x")},
    {"LineEndsAndTabs",
     QStringLiteral("/opt/tw"),
     {QStringLiteral("two\nlines"), QStringLiteral("cr\rhere"), QStringLiteral("tab\there")},
     QStringLiteral(R"(Exec=/opt/tw 'two\nlines' 'cr\rhere' 'tab\there')")},
    {"NoArguments",
     QStringLiteral("/opt/tw/twsnipvault32"),
     {},
     QStringLiteral("Exec=/opt/tw/twsnipvault32")},
};

} // namespace

// Two layers of quoting meet here. For it's, the shell form closes the quote, adds an escaped
// quote and opens it again: 'it'\''s'. The key file's escape then doubles the backslash, which
// gives 'it'\\''s' in the file. A backslash inside single quotes is literal to the shell and so is
// doubled just once, by the second layer.
TEST_P(ServiceFileText, QuotesExecAsDbusDaemonReadsIt)
{
    const TextCase &c = GetParam();
    const QString expected = QStringLiteral("[D-BUS Service]\nName=twSnipvault32.twSnip\n") +
                             c.exec + QStringLiteral("\n");
    EXPECT_EQ(QString::fromUtf8(ServiceFiles::serviceFileText(kBusName, c.executable, c.arguments)),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceFileText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(ServiceFiles, ARelativeExecutableIsMadeAbsolute)
{
    const QString text =
        QString::fromUtf8(ServiceFiles::serviceFileText(kBusName, QStringLiteral("bin/tw"), {}));
    // The line end before Exec= and the one after the path pin the whole line, so nothing may
    // follow the program when there are no arguments. The path is expected without quotes, which
    // presumes a working directory made of plain characters.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nExec=") + QDir::currentPath() +
                              QStringLiteral("/bin/tw\n")))
        << text.toStdString();
}

// A bus name becomes a file name: only well-known names pass, so no name leaves the folder.
TEST(ServiceFiles, RefusesNamesThatAreNotWellKnownBusNames)
{
    DataHome env;
    // Besides the empty name, the cases cover a missing dot, slashes, empty elements, a unique
    // name with its colon, a leading digit, a space and a line end, which would add a second Exec
    // line to the file. The last name has 2 + 300 = 302 characters, more than the 255 that D-Bus
    // allows.
    for (const QString &name :
         {QString(), QStringLiteral("noDots"), QStringLiteral("../evil.name"),
          QStringLiteral("a/b.c"), QStringLiteral("a..b"), QStringLiteral(".a.b"),
          QStringLiteral(":1.42"), QStringLiteral("1abc.def"), QStringLiteral("a.b c"),
          QStringLiteral("a.b\nExec=x"), QStringLiteral("a.") + QString(300, u'b')}) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<PlatformError> written =
            errorOf([&] { ServiceFiles::writeServiceFile(name, QStringLiteral("/bin/true"), {}); });
        ASSERT_TRUE(written);
        EXPECT_EQ(written->number(), Err::InvalidCall);
        EXPECT_EQ(written->description(),
                  QStringLiteral("Invalid procedure call or argument: \"%1\" is not a well-known "
                                 "D-Bus bus name")
                      .arg(name));
        EXPECT_EQ(errorNumberOf([&] { ServiceFiles::removeServiceFile(name); }), Err::InvalidCall);
    }
    // The name is checked before anything touches the disk, so not even the data folder has come
    // into being.
    EXPECT_FALSE(QFileInfo::exists(env.dataHome()));
}

TEST(ServiceFiles, RefusesTextThatNoServiceFileCarries)
{
    DataHome env;
    // Each case trips a different check: no program, a NUL in the second argument (the message
    // counts from 1), a lone surrogate that UTF-8 cannot encode, and a text that is too long. For
    // the last, the argument alone has 130 * 1024 = 133120 characters, above the limit of 131072
    // bytes before the rest of the file is added.
    const struct
    {
        QString executable;
        QStringList arguments;
        QString description;
    } cases[] = {
        {QString(), {}, QStringLiteral("no program to start for twSnipvault32.twSnip")},
        {QStringLiteral("/opt/tw"),
         {QStringLiteral("x"), QStringLiteral("nul") + QChar(0)},
         QStringLiteral("argument 2 contains a NUL character, which a D-Bus service file cannot "
                        "carry")},
        {QStringLiteral("/opt/t") + QChar(0xD800) + QStringLiteral("w"),
         {},
         QStringLiteral("the program's path is not valid Unicode")},
        {QStringLiteral("/opt/tw"),
         {QString(130 * 1024, u'x')},
         QStringLiteral("the service file for twSnipvault32.twSnip would be longer than the "
                        "131072 bytes that dbus-daemon reads")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        const std::optional<PlatformError> error =
            errorOf([&] { ServiceFiles::writeServiceFile(kBusName, c.executable, c.arguments); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::InvalidCall);
        EXPECT_EQ(error->description(),
                  QStringLiteral("Invalid procedure call or argument: ") + c.description);
    }
    EXPECT_FALSE(QFileInfo::exists(env.dataHome()));
}

// The XDG base-directory rules: XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share.
TEST(ServiceFiles, FolderFollowsTheXdgRules)
{
    TestEnvironment env;
    const QString home = env.root() + QStringLiteral("/home");
    const QString data = env.root() + QStringLiteral("/my data");
    // An empty optional stands for a variable that is not set, an empty string for one that is set
    // to nothing; both lead to the folder under HOME, as does a relative path. The trailing
    // separator must not show up as a double slash in the result.
    const struct
    {
        const char *name;
        std::optional<QString> dataHome;
        std::optional<QString> home;
        QString folder;
    } cases[] = {
        {"absolute XDG_DATA_HOME", data, home, data + QStringLiteral("/dbus-1/services")},
        {"with a trailing separator", data + u'/', home, data + QStringLiteral("/dbus-1/services")},
        {"unset", std::nullopt, home, home + QStringLiteral("/.local/share/dbus-1/services")},
        {"empty", QString(), home, home + QStringLiteral("/.local/share/dbus-1/services")},
        {"relative", QStringLiteral("data"), home,
         home + QStringLiteral("/.local/share/dbus-1/services")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set in every round, so no case sees the values of the one before.
        env.set("XDG_DATA_HOME", c.dataHome);
        env.set("HOME", c.home);
        EXPECT_EQ(ServiceFiles::folder(), c.folder);
        EXPECT_EQ(ServiceFiles::filePath(kBusName),
                  c.folder + QStringLiteral("/twSnipvault32.twSnip.service"));
    }
}

TEST(ServiceFiles, WithoutAnAbsoluteHomeThereIsNoFolder)
{
    TestEnvironment env;
    env.set("XDG_DATA_HOME", std::nullopt);
    // HOME is in turn unset, empty and relative. None of them gives an absolute base, and with
    // XDG_DATA_HOME gone there is nothing else to fall back on.
    for (const std::optional<QString> &home :
         {std::optional<QString>(), std::optional(QString()), std::optional(QStringLiteral("h"))}) {
        env.set("HOME", home);
        const std::optional<PlatformError> error = errorOf([] { ServiceFiles::folder(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::PathNotFound);
        EXPECT_EQ(error->description(),
                  QStringLiteral("Path not found: neither XDG_DATA_HOME nor HOME names an "
                                 "absolute folder for the D-Bus service files"));
    }
}

TEST(ServiceFiles, WritingCreatesTheFolderAndReplacesTheFileWhole)
{
    DataHome env;
    // The first write finds no folder and has to create the whole path down to services.
    const QString path = ServiceFiles::writeServiceFile(
        kBusName, QStringLiteral("/opt/tw one/twsnipvault32"), {QStringLiteral("--first")});
    EXPECT_EQ(path, env.services() + QStringLiteral("/twSnipvault32.twSnip.service"));
    EXPECT_EQ(fileBytes(path), "[D-BUS Service]\nName=twSnipvault32.twSnip\n"
                               "Exec='/opt/tw one/twsnipvault32' --first\n");

    // The second text is shorter than the first, so bytes left over from an overwrite in place
    // would show up in the comparison.
    ServiceFiles::writeServiceFile(kBusName, QStringLiteral("/opt/tw"), {});
    EXPECT_EQ(fileBytes(path), "[D-BUS Service]\nName=twSnipvault32.twSnip\nExec=/opt/tw\n");
    // Hidden entries are listed too, so a temporary file left beside the finished one would fail
    // the test.
    EXPECT_EQ(
        QDir(env.services()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("twSnipvault32.twSnip.service")});
}

TEST(ServiceFiles, RemovalTakesOnlyTheNamedFile)
{
    DataHome env;
    // A neighbour whose name shares the first element, to show that removal goes by the full name
    // and not by a prefix.
    const QString other = ServiceFiles::writeServiceFile(QStringLiteral("twSnipvault32.QIexChange"),
                                                         QStringLiteral("/opt/tw"), {});
    const QString path = ServiceFiles::writeServiceFile(kBusName, QStringLiteral("/opt/tw"), {});

    EXPECT_TRUE(ServiceFiles::removeServiceFile(kBusName));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(other));
    // A file that is already gone is reported by the return value, not by an error.
    EXPECT_FALSE(ServiceFiles::removeServiceFile(kBusName));
}

TEST(ServiceFiles, RemovingFromAMissingFolderFindsNothing)
{
    DataHome env;
    EXPECT_FALSE(ServiceFiles::removeServiceFile(kBusName));
    // Looking for the file must not create the folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(env.dataHome()));
}

// A data folder that is a file: permission bits play no part, so this holds for root too.
TEST(ServiceFiles, AFolderThatCannotBeCreatedIsNamed)
{
    DataHome env;
    // With a regular file where the data folder should be, creating anything below it fails with
    // "Not a directory".
    writeFile(env.dataHome(), "not a folder");
    const std::optional<PlatformError> error =
        errorOf([] { ServiceFiles::writeServiceFile(kBusName, QStringLiteral("/opt/tw"), {}); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), Err::PathFileAccess);
    EXPECT_EQ(error->description(), QStringLiteral("Cannot create the D-Bus service folder '%1': "
                                                   "Not a directory")
                                        .arg(env.services()));
}

TEST(ServiceFiles, AReadOnlyFolderKeepsItsFilesAndSaysWhy)
{
    // Permission bits do not hold root back, so the refusals below can be seen only from an
    // unprivileged process.
    TW_RUN_UNPRIVILEGED();
    DataHome env;
    const QString path = ServiceFiles::writeServiceFile(kBusName, QStringLiteral("/opt/old"), {});
    // Takes the write permission from the folder, not from the file. Adding, renaming or removing
    // an entry needs the former, while the file itself could still be overwritten in place; the
    // test expects the write to fail and the old content to stay.
    setMode(env.services(), 0555);

    const std::optional<PlatformError> written =
        errorOf([] { ServiceFiles::writeServiceFile(kBusName, QStringLiteral("/opt/new"), {}); });
    ASSERT_TRUE(written);
    EXPECT_EQ(written->number(), Err::PathFileAccess);
    // Compares the start alone and leaves the system's reason after the colon open.
    EXPECT_TRUE(written->description().startsWith(
        QStringLiteral("Cannot write the D-Bus service file '%1': ").arg(path)))
        << written->description().toStdString();
    EXPECT_EQ(fileBytes(path), "[D-BUS Service]\nName=twSnipvault32.twSnip\nExec=/opt/old\n");

    const std::optional<PlatformError> removed =
        errorOf([] { ServiceFiles::removeServiceFile(kBusName); });
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->number(), Err::PathFileAccess);
    EXPECT_EQ(
        removed->description(),
        QStringLiteral("Cannot remove the D-Bus service file '%1': Permission denied").arg(path));
    EXPECT_TRUE(QFileInfo::exists(path));

    // A folder that cannot be created below a read-only one.
    setMode(env.services(), 0755);
    ServiceFiles::removeServiceFile(kBusName);
    ASSERT_TRUE(QDir(env.services()).removeRecursively());
    // Here services is gone and its parent dbus-1 is read-only, so the failure moves from writing
    // the file to creating the folder. The mode of services had to be restored first, or the file
    // in it could not have been removed.
    setMode(env.dataHome() + QStringLiteral("/dbus-1"), 0555);
    const std::optional<PlatformError> created =
        errorOf([] { ServiceFiles::writeServiceFile(kBusName, QStringLiteral("/opt/new"), {}); });
    ASSERT_TRUE(created);
    EXPECT_EQ(created->description(),
              QStringLiteral("Cannot create the D-Bus service folder '%1': Permission denied")
                  .arg(env.services()));
    // Gives the write permission back, so that the folder does not stay read-only when the
    // environment ends.
    setMode(env.dataHome() + QStringLiteral("/dbus-1"), 0755);
}

namespace {

// Asks the bus itself to start the program behind a name and returns its answer, which may be an
// error message. The call blocks for up to 120 seconds.
QDBusMessage startService(const QDBusConnection &bus, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
    // The flags argument has the D-Bus type UINT32; a plain 0 would be sent as a signed integer
    // and not match the method's signature.
    call << name << 0u;
    return bus.call(call, QDBus::Block, 120000);
}

// The arguments a program was started with, as the test program below recorded them.
QStringList recordedArguments(const QString &path)
{
    // NUL ends each argument rather than separating them, so the last one is cut before the split.
    // The bytes a, NUL, NUL, b, NUL become "a", "" and "b"; without the cut an extra empty
    // argument would follow. An empty argument in the middle or at the end is kept.
    QByteArray bytes = fileBytes(path);
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList arguments;
    for (const QByteArray &argument : bytes.split('\0'))
        arguments.append(QString::fromUtf8(argument));
    return arguments;
}

} // namespace

// The file as dbus-daemon reads it: the bus starts the program with exactly the arguments given,
// from a path with spaces, quotes and non-ASCII characters; once the file is gone, the name is
// unknown again.
TEST(ServiceFiles, ARealBusStartsTheProgramWithTheArgumentsGiven)
{
    DataHome env;
    const QString name = QStringLiteral("org.tarrowind.Snipvault.Test.Started");
    // The bus is up before the service file is written, so it also has to notice a file that
    // appears later.
    PrivateBus bus(env.services());
    ASSERT_TRUE(bus.fault().isEmpty()) << bus.fault().toStdString();

    // Records its arguments, NUL after each, and fails: the bus waits on for a program that ends
    // well (it may have forked), but reports one that failed at once.
    const QString program = env.root() + QStringLiteral("/it's a \"program\" \\ folder/start ü.sh");
    // The first argument names the record and is shifted away before the others are printed. They
    // go to a .part file that is renamed when complete, so a record under its final name is never
    // half written.
    writeFile(program, "#!/bin/sh\nout=$1\nshift\nprintf '%s\\0' \"$@\" > \"$out.part\" && "
                       "mv \"$out.part\" \"$out\"\nexit 3\n");
    setMode(program, 0755);
    const QString record = env.root() + QStringLiteral("/arguments record");
    const QStringList arguments{QStringLiteral("two words"),
                                QStringLiteral("it's"),
                                QStringLiteral("\"double\""),
                                QStringLiteral("back\\slash"),
                                QStringLiteral("trailing\\"),
                                QStringLiteral("ünïcödé ✓"),
                                QStringLiteral("$HOME"),
                                QStringLiteral("#hash"),
                                QString(),
                                QStringLiteral("tab\there"),
                                QStringLiteral("new\nline"),
                                QStringLiteral("*"),
                                QStringLiteral("--automation-server")};
    // The record's path goes in front for the script's own use; the comparison below therefore
    // expects just the arguments after it. That $HOME, * and #hash come back unchanged shows that
    // nothing was expanded or taken for a comment.
    ServiceFiles::writeServiceFile(name, program, QStringList{record} + arguments);

    const QDBusMessage started = startService(bus.connection(), name);
    EXPECT_EQ(started.errorName(), QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited"));
    EXPECT_EQ(started.errorMessage(), QStringLiteral("Process %1 exited with status 3").arg(name));
    EXPECT_EQ(recordedArguments(record), arguments);

    ASSERT_TRUE(ServiceFiles::removeServiceFile(name));
    // The same bus is asked again without a restart, so it must also notice that the file has
    // gone.
    const QDBusMessage unknown = startService(bus.connection(), name);
    EXPECT_EQ(unknown.errorName(), QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))
        << unknown.errorMessage().toStdString();
}

// A server that the bus starts and that ends before it takes its name (a display it cannot reach
// aborts a Qt program): the creation says so, with the exit status or signal and where the
// server's messages went, not that no server is registered.
TEST(ServiceFiles, AServerThatEndsAtItsStartIsToldWithItsStatus)
{
    struct Case
    {
        // Serves three times: as the trace text, as the last element of the bus name and as the
        // script's file name. It must therefore be valid in a bus name, which rules out spaces and
        // a leading digit.
        const char *name;
        QByteArray script;
        QString ending;
    };
    // One script exits with a status and the other kills its own shell with SIGABRT, since the two
    // endings are worded differently in the message.
    const Case cases[] = {
        {"Exits", "#!/bin/sh\necho 'cannot start' >&2\nexit 3\n",
         QStringLiteral("with exit status 3")},
        {"Aborts", "#!/bin/sh\nkill -ABRT $$\n", QStringLiteral("on signal 6 (Aborted)")},
    };
    DataHome env;
    PrivateBus bus(env.services());
    ASSERT_TRUE(bus.fault().isEmpty()) << bus.fault().toStdString();
    // Works on the private bus, so the services it can start are those written below and the
    // user's session stays out of it.
    AutomationBus client(bus.connection());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("org.tarrowind.Snipvault.Test.") + c.name;
        const QString program = env.root() + QStringLiteral("/") + c.name + QStringLiteral(".sh");
        writeFile(program, c.script);
        setMode(program, 0755);
        ServiceFiles::writeServiceFile(name, program, {});

        // Nobody owns the name yet, so the creation makes the bus start the script, which ends
        // without claiming it.
        const std::optional<PlatformError> error = errorOf([&] { client.create(name); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), Err::CannotCreateObject);
        // The text "cannot start" that the first script prints is not part of the error; the
        // description can only tell where such output went.
        EXPECT_EQ(error->description(),
                  QStringLiteral("ActiveX component can't create object: the server of '%1' was "
                                 "started and ended at once %2; its messages went where the "
                                 "session bus writes its own: under systemd the user journal "
                                 "(journalctl --user), else the output of the program that "
                                 "started the bus")
                      .arg(name, c.ending));
    }
}
