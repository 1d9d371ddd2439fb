#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tw {

// The conventions that every installed program keeps on its command line, answered before a
// QApplication exists, so that they need neither a display nor a session bus: --help and -h
// print the help, --version "<program> <version>", and bad usage is one line on standard error
// with a pointer to --help and exit status 2.
class ProgramOptions
{
public:
    // `program` is the name the user types; `help` is the whole text of --help.
    ProgramOptions(const char *program, const char *help) : m_program(program), m_help(help) {}

    // When `argument` is --help, -h or --version: prints the answer on standard output and
    // gives the status to exit with (1 when standard output cannot be written).
    std::optional<int> answer(const char *argument) const;

    // "<program>: <message>" and "See '<program> --help'." on standard error; gives 2.
    int usageError(const QString &message) const;
    // The usage error of an option the program does not know.
    int unknownOption(const char *option) const;

    QString versionLine() const; // "<program> <version>"
    static QString version();    // the project's version, "0.5.3"

private:
    const char *m_program;
    const char *m_help;
};

// Qt's own options, which QApplication takes from the command line ("-platform xcb", "-style
// fusion", "-reverse", ...): how many words the one at argv[index] spans, or 0 when it is none.
int qtOptionWords(int argc, char **argv, int index);

// The platform that a "-platform NAME" among the arguments asks for, empty when there is none.
QByteArray qtPlatformOption(int argc, char **argv);

} // namespace tw
