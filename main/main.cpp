#include "data/DatabaseLocation.h"
#include "data/StarterLibrary.h"
#include "lib/FileExists.h"
#include "main/AutomationServer.h"
#include "main/ServerRegistration.h"
#include "main/TypeLibraryFile.h"
#include "main/basTwSnipMain.h"
#include "platform/automation/dbus/ServiceFiles.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/PlatformError.h"
#include "platform/runtime/QtMessageBox.h"
#include "platform/system/DisplayProbe.h"
#include "platform/system/PathSeparator.h"

#include <QDir>
#include <QSaveFile>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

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

// The session bus starts the server of the add-in's classes from the files that registration
// writes; a plain start renews them, quietly, so that a moved executable is found again. A
// failure is told but does not stop the start.
void registerServerQuietly()
{
    try {
        tw::ServerRegistration::registerServer(QCoreApplication::applicationFilePath());
    } catch (...) {
        std::fprintf(stderr, "twsnipvault32: cannot register the automation server: %s\n",
                     qPrintable(tw::caughtError().description()));
    }
}

// Every start makes sure that VB.INI lists the add-in.
int start(int argc, char **argv)
{
    const auto app = createApplication(argc, argv);
    registerServerQuietly();
    tw::QtMessageBox box;
    tw::basTwSnipMain::Main(box);
    return 0;
}

int help(int argc, char **argv);

int version(int, char **)
{
    std::printf("twsnipvault32 %s\n", TW_VERSION);
    return 0;
}

// The folder argument of a command, absolute and ending in the separator, as the settings keep it.
QString folderArgument(const char *argument)
{
    QString folder = QDir(QString::fromLocal8Bit(argument)).absolutePath();
    if (!folder.endsWith(tw::kPathSeparator))
        folder += tw::kPathSeparator;
    return folder;
}

// Creates a starter library in the folder; never overwrites one.
int createLibrary(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("Usage: twsnipvault32 --create-library <folder>\n", stderr);
        return 2;
    }
    const QCoreApplication app(argc, argv);
    try {
        const QString path = tw::createStarterLibrary(folderArgument(argv[2]));
        std::printf("Created the code block library %s\n", qPrintable(path));
        return 0;
    } catch (...) {
        std::fprintf(stderr, "twsnipvault32: %s\n", qPrintable(tw::caughtError().description()));
        return 1;
    }
}

// Points the settings at the library in the folder, as the Options dialog would.
int useLibrary(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("Usage: twsnipvault32 --use-library <folder>\n", stderr);
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const QString folder = folderArgument(argv[2]);
    const QString path = tw::DatabaseLocation::databasePath(folder);
    if (!tw::FileExists(path)) {
        std::fprintf(stderr, "twsnipvault32: there is no code block library %s\n",
                     qPrintable(path));
        return 1;
    }
    try {
        tw::SettingsStore::write(tw::DatabaseLocation::application(),
                                 tw::DatabaseLocation::section(), tw::DatabaseLocation::writeKey(),
                                 folder);
        std::printf("The add-in now uses %s\n", qPrintable(path));
        return 0;
    } catch (...) {
        std::fprintf(stderr, "twsnipvault32: %s\n", qPrintable(tw::caughtError().description()));
        return 1;
    }
}

// Writes the service files through which the session bus starts the server of each class.
// Writes the type library to the file named, or to standard output.
int typeLibrary(int argc, char **argv)
{
    if (argc > 3) {
        std::fputs("Usage: twsnipvault32 --type-library [file]\n", stderr);
        return 2;
    }
    // The classes are made but never shown: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication app(argc, argv);
    try {
        const QByteArray xml = tw::typeLibraryXml().toUtf8();
        if (argc == 2) {
            std::fwrite(xml.constData(), 1, std::size_t(xml.size()), stdout);
            return 0;
        }
        const QString path = QString::fromLocal8Bit(argv[2]);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit()) {
            std::fprintf(stderr, "twsnipvault32: cannot write the type library %s: %s\n",
                         qPrintable(path), qPrintable(file.errorString()));
            return 1;
        }
        return 0;
    } catch (...) {
        std::fprintf(stderr, "twsnipvault32: %s\n", qPrintable(tw::caughtError().description()));
        return 1;
    }
}

int regServer(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("Usage: twsnipvault32 --regserver\n", stderr);
        return 2;
    }
    const QCoreApplication app(argc, argv);
    try {
        const QStringList written =
            tw::ServerRegistration::registerServer(QCoreApplication::applicationFilePath());
        std::printf("Registered the automation server: wrote %s\n",
                    qPrintable(written.join(QStringLiteral(", "))));
        return 0;
    } catch (...) {
        std::fprintf(stderr, "twsnipvault32: %s\n", qPrintable(tw::caughtError().description()));
        return 1;
    }
}

// Removes those service files.
int unregServer(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("Usage: twsnipvault32 --unregserver\n", stderr);
        return 2;
    }
    const QCoreApplication app(argc, argv);
    try {
        const QStringList removed = tw::ServerRegistration::unregisterServer();
        if (removed.isEmpty())
            std::printf("The automation server was not registered: %s holds none of its files\n",
                        qPrintable(tw::ServiceFiles::folder()));
        else
            std::printf("Unregistered the automation server: removed %s\n",
                        qPrintable(removed.join(QStringLiteral(", "))));
        return 0;
    } catch (...) {
        std::fprintf(stderr, "twsnipvault32: %s\n", qPrintable(tw::caughtError().description()));
        return 1;
    }
}

struct Command
{
    const char *name;
    const char *arguments;
    const char *summary;
    int (*run)(int argc, char **argv);
};

// Commands of the executable, chosen by the first argument.
constexpr Command kCommands[] = {
    {"--create-library", "<folder>", "create a starter code block library in the folder",
     createLibrary},
    {"--use-library", "<folder>", "make the add-in use the library in the folder", useLibrary},
    {"--automation-server", "", "serve automation clients (the session bus starts it so)",
     tw::runAutomationServer},
    {"--regserver", "", "register the automation server with the session bus", regServer},
    {"--unregserver", "", "remove that registration", unregServer},
    {"--type-library", "[file]", "write the classes' type library (introspection XML)",
     typeLibrary},
    {"--version", "", "show the program's name and version", version},
    {"--help", "", "show this help", help},
};

void printUsage(std::FILE *out)
{
    std::fputs("Usage: twsnipvault32 [command]\n\n"
               "Without a command: makes sure that VB.INI lists the add-in in [Add-Ins32],\n"
               "telling the user when the line had to be added, and renews the registration\n"
               "of the automation server as --regserver does.\n\nCommands:\n",
               out);
    for (const Command &command : kCommands) {
        const std::string usage = std::string(command.name) + ' ' + command.arguments;
        std::fprintf(out, "  %-28s %s\n", usage.c_str(), command.summary);
    }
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
