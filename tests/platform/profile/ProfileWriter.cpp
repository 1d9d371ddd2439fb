// A second process for the tests of concurrent profile writes.
//
//   tw_profile_writer write FILE PREFIX COUNT   writes PREFIX1=1 ... PREFIXCOUNT=COUNT into
//                                               [Keys] of FILE and prints how many writes
//                                               reported success
//   tw_profile_writer hold FILE                 takes FILE's write lock, prints "locked" and
//                                               waits to be killed
#include "platform/profile/IniFileLock.h"
#include "platform/profile/PrivateProfile.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args[1] == u"write") {
        const int count = args[4].toInt();
        int succeeded = 0;
        for (int i = 1; i <= count; ++i) {
            const QString number = QString::number(i);
            succeeded +=
                tw::PrivateProfile::writeString(u"Keys", args[3] + number, number, args[2]);
        }
        std::printf("%d\n", succeeded);
        return 0;
    }
    if (args.size() == 3 && args[1] == u"hold") {
        tw::IniFileLock lock(args[2]);
        QString reason;
        if (!lock.acquire(std::chrono::seconds(60), &reason)) {
            std::fprintf(stderr, "%s\n", qPrintable(reason));
            return 1;
        }
        std::printf("locked\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    std::fprintf(stderr, "usage: tw_profile_writer write FILE PREFIX COUNT | hold FILE\n");
    return 2;
}
