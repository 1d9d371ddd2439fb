// twsnip: the code block library on the command line.
#include "tools/twsnip/SnipCommands.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const tw::snip::Outcome outcome = tw::snip::run(arguments);
    const QByteArray out = outcome.out.toLocal8Bit();
    const QByteArray err = outcome.err.toLocal8Bit();
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, std::size_t(err.size()), stderr);
    return outcome.status;
}
