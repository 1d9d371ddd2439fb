#include "main/DisplayProbe.h"
#include "main/basTwSnipMain.h"
#include "platform/runtime/QtMessageBox.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Qt aborts when its platform cannot open a display; without one the messages go to stderr.
std::unique_ptr<QCoreApplication> createApplication(int &argc, char **argv)
{
    const tw::DisplayChoice display = tw::probeDisplay();
    if (!display.windows)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (!display.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", display.platform);
    return std::make_unique<QApplication>(argc, argv);
}

// Every start makes sure that VB.INI lists the add-in.
int start(int argc, char **argv)
{
    const auto app = createApplication(argc, argv);
    tw::QtMessageBox box;
    tw::basTwSnipMain::Main(box);
    return 0;
}

int help(int argc, char **argv);

struct Command
{
    const char *name;
    const char *arguments;
    const char *summary;
    int (*run)(int argc, char **argv);
};

// Commands of the executable, chosen by the first argument.
constexpr Command kCommands[] = {
    {"--help", "", "show this help", help},
};

void printUsage(std::FILE *out)
{
    std::fputs("Usage: twsnipvault32 [command]\n\n"
               "Without a command: makes sure that VB.INI lists the add-in in [Add-Ins32],\n"
               "telling the user when the line had to be added.\n\nCommands:\n",
               out);
    for (const Command &command : kCommands)
        std::fprintf(out, "  %s %-20s %s\n", command.name, command.arguments, command.summary);
}

int help(int, char **)
{
    printUsage(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return start(argc, argv);
    for (const Command &command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc, argv);
    }
    std::fprintf(stderr, "twsnipvault32: unknown command '%s'\n\n", argv[1]);
    printUsage(stderr);
    return 2;
}
