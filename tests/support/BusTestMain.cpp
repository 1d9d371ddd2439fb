// The main of tests that need a session bus: the test runs under a private bus of its own
// (dbus-run-session with a configuration of ours), never the user's. The bus starts servers from
// $XDG_DATA_HOME/dbus-1/services, where XDG_DATA_HOME is a fresh folder that goes with the test.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kMarker = "TW_TEST_PRIVATE_BUS";

QByteArray busConfig(const QString &root)
{
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
                          "Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <keep_umask/>\n"
                          "  <listen>unix:dir=%1</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <servicedir>%1/data/dbus-1/services</servicedir>\n"
                          // The limits of the distribution's session bus
                          // (/usr/share/dbus-1/session.conf), not dbus-daemon's lower defaults.
                          "  <limit name=\"max_incoming_bytes\">1000000000</limit>\n"
                          "  <limit name=\"max_outgoing_bytes\">1000000000</limit>\n"
                          "  <limit name=\"max_message_size\">1000000000</limit>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(root)
        .toUtf8();
}

// Runs this test program again under a private bus and gives its exit status.
int underPrivateBus(int argc, char **argv)
{
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/twsnip-bus-XXXXXX"));
    const QString config = root.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!root.isValid() || !QDir().mkpath(root.filePath(QStringLiteral("data/dbus-1/services"))) ||
        !file.open(QIODevice::WriteOnly) || file.write(busConfig(root.path())) < 0 ||
        !file.flush()) {
        std::fprintf(stderr, "cannot prepare a private bus in %s\n", qPrintable(root.path()));
        return 127;
    }
    file.close();
    const QByteArray configArgument = "--config-file=" + config.toLocal8Bit();
    std::vector<char *> command{const_cast<char *>("dbus-run-session"),
                                const_cast<char *>(configArgument.constData()),
                                const_cast<char *>("--")};
    for (int i = 0; i < argc; ++i)
        command.push_back(argv[i]);
    command.push_back(nullptr);
    qputenv(kMarker, "1");
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toLocal8Bit());
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command.data());
        std::perror("dbus-run-session");
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0)
        return 127;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariable(kMarker) != QLatin1String("1"))
        return underPrivateBus(argc, argv);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
