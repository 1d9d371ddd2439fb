#include "data/DatabaseLocation.h"
#include "data/LibraryServer.h"
#include "data/StarterLibrary.h"
#include "lib/FileExists.h"
#include "main/AutomationServer.h"
#include "main/ServerRegistration.h"
#include "main/TypeLibraryFile.h"
#include "main/basTwSnipMain.h"
#include "platform/automation/dbus/ServiceFiles.h"
#include "platform/dialogs/QtMessageBox.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/DisplayProbe.h"
#include "platform/system/PathSeparator.h"
#include "platform/system/ProgramOptions.h"

#include <QDir>
#include <QSaveFile>

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// Qt aborts when its platform cannot open a display; without one the messages go to stderr.
std::unique_ptr<QCoreApplication> createApplication(int &argc, char **argv)
{
    // Qt's "-platform NAME" overrides QT_QPA_PLATFORM: the probe must ask the same platform.
    if (const QByteArray asked = tw::qtPlatformOption(argc, argv); !asked.isEmpty())
        qputenv("QT_QPA_PLATFORM", asked);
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

constexpr const char *kProgram = "twsnipvault32";

// A command given the wrong number of arguments: its usage line, on standard error.
int usageError(const char *usage)
{
    return tw::ProgramOptions(kProgram, "").usageError(QStringLiteral("usage: %1").arg(usage));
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

// The folder argument of a command, absolute and ending in the separator, as the settings keep it.
QString folderArgument(const char *argument)
{
    QString folder = QDir(QString::fromLocal8Bit(argument)).absolutePath();
    if (!folder.endsWith(tw::kPathSeparator))
        folder += tw::kPathSeparator;
    return folder;
}

// The library argument of a command as the settings keep it: a PostgreSQL URI as given, a folder
// absolute and ending in the separator.
QString libraryArgument(const char *argument)
{
    const QString given = QString::fromLocal8Bit(argument);
    return tw::DatabaseLocation::isServer(given) ? given : folderArgument(argument);
}

// Creates a starter library in the folder, or on the server a URI names; never overwrites one.
int createLibrary(int argc, char **argv)
{
    if (argc != 3) {
        return usageError("twsnipvault32 --create-library FOLDER|URI");
    }
    const QCoreApplication app(argc, argv);
    try {
        const QString argument = QString::fromLocal8Bit(argv[2]);
        const QString location =
            tw::DatabaseLocation::isServer(argument) ? argument : folderArgument(argv[2]);
        const QString path = tw::createStarterLibrary(location);
        std::printf("Created the code block library %s\n", qPrintable(path));
        return 0;
    } catch (...) {
        std::fprintf(stderr, "twsnipvault32: %s\n", qPrintable(tw::caughtError().description()));
        return 1;
    }
}

// Points the settings at the library in the folder, or on the server a URI names, as the Options
// dialog would: a folder must hold the database file, a server must take the connection.
int useLibrary(int argc, char **argv)
{
    if (argc != 3) {
        return usageError("twsnipvault32 --use-library FOLDER|URI");
    }
    const QCoreApplication app(argc, argv);
    const QString place = libraryArgument(argv[2]);
    const QString path = tw::DatabaseLocation::databasePath(place);
    try {
        if (tw::DatabaseLocation::isServer(place)) {
            tw::checkLibraryServer(place);
        } else if (!tw::FileExists(path)) {
            std::fprintf(stderr, "twsnipvault32: there is no code block library %s\n",
                         qPrintable(path));
            return 1;
        }
        tw::SettingsStore::write(tw::DatabaseLocation::application(),
                                 tw::DatabaseLocation::section(), tw::DatabaseLocation::writeKey(),
                                 place);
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
        return usageError("twsnipvault32 --type-library [FILE]");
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
        return usageError("twsnipvault32 --regserver");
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
        return usageError("twsnipvault32 --unregserver");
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
    {"--create-library", "FOLDER|URI",
     "create a starter code block library in the folder or on the server", createLibrary},
    {"--use-library", "FOLDER|URI",
     "make the add-in use the library in the folder or on the PostgreSQL server", useLibrary},
    {"--automation-server", "", "serve automation clients (the session bus starts it so)",
     tw::runAutomationServer},
    {"--regserver", "", "register the automation server with the session bus", regServer},
    {"--unregserver", "", "remove that registration", unregServer},
    {"--type-library", "[FILE]", "write the classes' type library (introspection XML)",
     typeLibrary},
};

constexpr const char *kDescription =
    "Usage: twsnipvault32 [COMMAND]\n\n"
    "The Tarrowind Snipvault add-in for the Visual Basic IDE, twsnip-ide: it keeps a library of\n"
    "code blocks and inserts a chosen block, filled in, into the code being edited. The IDE\n"
    "creates it by the ProgID twSnipvault32.twSnip on the D-Bus session bus, which starts\n"
    "'twsnipvault32 --automation-server' for it.\n\n"
    "Without a command: makes sure that VB.INI lists the add-in in [Add-Ins32], telling the user\n"
    "when the line had to be added, and renews the registration of the automation server as\n"
    "--regserver does. Messages appear in message boxes when a display can be opened, else on\n"
    "standard error; Qt's own options (-platform NAME, -style NAME, ...) are taken.\n\n"
    "Commands:\n";

constexpr const char *kReference =
    "  --help                       show this help\n"
    "  --version                    show the version\n\n"
    "Exit status: 0 done (a plain start always), 1 an error (said on standard error), 2 bad "
    "usage.\n\n"
    "Files:\n"
    "  ${XDG_CONFIG_HOME:-$HOME/.config}/VB and VBA Program Settings/Tarrowind Snipvault.ini\n"
    "      the add-in's settings: key dbPath of [Settings], the folder of the library or the\n"
    "      PostgreSQL connection URI of a team library\n"
    "  FOLDER/twsnip32.mdb\n"
    "      the code block library, an SQLite 3 database despite its name\n"
    "  ${WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/vb4}/VB.INI\n"
    "      the IDE's configuration; [Add-Ins32] lists the add-ins by ProgID\n"
    "  ${XDG_DATA_HOME:-$HOME/.local/share}/dbus-1/services/\n"
    "      the registration with the session bus, a service file per class\n"
    "  twSnipvault32.xml, twsnip.hlp\n"
    "      the type library and the help of the dialogs: beside the program in a build tree,\n"
    "      else in ../share/tarrowind-snipvault from the program's folder\n\n"
    "Environment:\n"
    "  WINDIR                       the folder of VB.INI\n"
    "  XDG_CONFIG_HOME              the base of the settings file, and of VB.INI without WINDIR\n"
    "  XDG_DATA_HOME                the base of the D-Bus service files\n"
    "  HOME                         the user's home folder, for the defaults above\n"
    "  DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR\n"
    "                               where to show the dialogs and message boxes\n"
    "  QT_QPA_PLATFORM              the Qt platform to use instead (offscreen and minimal count\n"
    "                               as no display)\n"
    "  TEMP, TMPDIR                 the folder of the temporary file that \"Insert after\n"
    "                               declarations\" hands to the IDE\n"
    "  DBUS_SESSION_BUS_ADDRESS     the session bus to register with and to serve on\n\n"
    "See man twsnipvault32.\n";

std::string helpText()
{
    std::string text = kDescription;
    for (const Command &command : kCommands) {
        const std::string usage = std::string(command.name) + ' ' + command.arguments;
        char line[160];
        std::snprintf(line, sizeof line, "  %-28s %s\n", usage.c_str(), command.summary);
        text += line;
    }
    return text + kReference;
}

const Command *findCommand(const char *name)
{
    for (const Command &command : kCommands) {
        if (std::strcmp(name, command.name) == 0)
            return &command;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string help = helpText();
    const tw::ProgramOptions options(kProgram, help.c_str());
    if (argc > 1) {
        if (const std::optional<int> status = options.answer(argv[1]))
            return *status;
        if (const Command *command = findCommand(argv[1]))
            return command->run(argc, argv);
    }
    // A plain start, with nothing but Qt's options.
    int i = 1;
    while (i < argc && tw::qtOptionWords(argc, argv, i) > 0)
        i += tw::qtOptionWords(argc, argv, i);
    if (i == argc)
        return start(argc, argv);
    if (findCommand(argv[i]) != nullptr)
        return options.usageError(QStringLiteral("%1 must come first").arg(argv[i]));
    if (argv[i][0] == '-')
        return options.unknownOption(argv[i]);
    return options.usageError(
        QStringLiteral("unexpected argument '%1'").arg(QString::fromLocal8Bit(argv[i])));
}
