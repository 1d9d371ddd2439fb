// The main of tests that need a session bus: the test runs under a private bus of its own
// (dbus-run-session), never the user's, and the bus ends with the test.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv)
{
    if (qEnvironmentVariable("TW_TEST_PRIVATE_BUS") != QLatin1String("1")) {
        qputenv("TW_TEST_PRIVATE_BUS", "1");
        std::vector<char *> command{const_cast<char *>("dbus-run-session"),
                                    const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            command.push_back(argv[i]);
        command.push_back(nullptr);
        execvp(command[0], command.data());
        std::perror("dbus-run-session");
        return 127;
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
