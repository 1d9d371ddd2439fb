// twsnip: the code block library on the command line.
#include "tools/twsnip/SnipCommands.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace {

void write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    tw::snip::Console console;
    // Progress is for a person watching: not in a file or a pipe that a script reads.
    if (::isatty(STDERR_FILENO) == 1)
        console.progress = [](const QString &line) {
            write(stderr, line);
            std::fflush(stderr);
        };
    console.warning = [](const QString &line) { write(stderr, line); };
    const tw::snip::Outcome outcome = tw::snip::run(arguments, console);
    write(stdout, outcome.out);
    write(stderr, outcome.err);
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) {
        std::fputs("twsnip: could not write to standard output\n", stderr);
        return 1;
    }
    return outcome.status;
}
