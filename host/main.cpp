// twsnip-ide: the IDE. It creates add-ins by ProgID over the session bus, each in its own
// process; with --in-process it creates the add-in's classes in this process instead, and this
// entry point is the one place where the host meets the add-in: it hands the add-in's module a
// class registry.
#include "host/IdeProgram.h"
#include "host/addins/AddinList.h"
#include "host/addins/AddinManager.h"
#include "host/addins/BusAddinFactory.h"
#include "host/ui/IdeMainWindow.h"
#include "main/AddinModule.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/dialogs/QtMessageBox.h"
#include "platform/system/DisplayProbe.h"
#include "platform/system/ProgramOptions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>
#include <variant>

namespace {

constexpr const char *kProgram = "twsnip-ide";

constexpr const char *kHelp =
    "Usage: twsnip-ide [--quit-when-ready] [--in-process] [project.vbp | folder]\n"
    "       twsnip-ide --load-at-startup PROGID\n\n"
    "A Visual Basic IDE that loads the Tarrowind Snipvault add-in. Opens the IDE, with the\n"
    "project file or the folder of .bas, .cls and .frm files when one is given, and loads the\n"
    "add-ins that VB.INI marks for loading at start-up. Each add-in is created by its ProgID on\n"
    "the D-Bus session bus, in a process of its own that the bus starts. The IDE needs a\n"
    "display; Qt's own options (-platform NAME, -style NAME, ...) are taken.\n\n"
    "  --quit-when-ready        once the window is shown and the add-ins are loaded, print the\n"
    "                           time the start took and the loaded add-ins, and quit (a start-up\n"
    "                           check)\n"
    "  --in-process             create the add-in's classes in this process, not in the\n"
    "                           add-in's own process over the session bus\n"
    "  --load-at-startup PROGID mark an add-in listed in VB.INI to be loaded whenever the IDE\n"
    "                           starts, as its box in the Add-In Manager does, and quit\n"
    "  --help                   show this help\n"
    "  --version                show the version\n\n"
    "Exit status: 0 closed or marked, 1 --load-at-startup failed, 2 bad usage, 3 no display.\n\n"
    "Files:\n"
    "  ${WINDIR:-${XDG_CONFIG_HOME:-$HOME/.config}/vb4}/VB.INI\n"
    "      the IDE's configuration: [Add-Ins32] lists the add-ins by ProgID, 0 listed, 1 also\n"
    "      loaded at start-up\n"
    "  twsnip.hlp\n"
    "      the help of the add-in's dialogs, beside the program (with --in-process), else in\n"
    "      ../share/tarrowind-snipvault from the program's folder\n"
    "  ../share/tarrowind-snipvault/samples\n"
    "      the installed sample project, Sample.vbp\n\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR\n"
    "                           the display: an X server is preferred to a Wayland compositor\n"
    "  QT_QPA_PLATFORM          the Qt platform to use instead (offscreen and minimal count as\n"
    "                           no display)\n"
    "  WINDIR                   the folder of VB.INI\n"
    "  XDG_CONFIG_HOME, HOME    the folder of VB.INI without WINDIR\n"
    "  DBUS_SESSION_BUS_ADDRESS the session bus on which add-ins are created\n"
    "The IDE hands DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, XDG_RUNTIME_DIR,\n"
    "XDG_CONFIG_HOME, XDG_DATA_HOME, HOME, WINDIR, TEMP, TMP, TMPDIR, LANG and LC_ALL to the bus\n"
    "for the add-ins it starts.\n\n"
    "See man twsnip-ide.\n";

// Marks an add-in listed in VB.INI for loading at start-up.
int loadAtStartup(const char *progIdArgument)
{
    const QString progId = QString::fromLocal8Bit(progIdArgument);
    bool listed = false;
    for (const auto &entry : tw::host::AddinList::read())
        listed = listed || entry.progId.compare(progId, Qt::CaseInsensitive) == 0;
    if (!listed) {
        std::fprintf(stderr, "twsnip-ide: VB.INI (%s) lists no add-in '%s'\n",
                     qPrintable(tw::host::AddinList::path()), progIdArgument);
        return 1;
    }
    QString reason;
    if (!tw::host::AddinList::setLoadAtStartup(progId, true, &reason)) {
        std::fprintf(stderr, "twsnip-ide: %s\n", qPrintable(reason));
        return 1;
    }
    return 0;
}

struct Options
{
    bool quitWhenReady = false;
    bool inProcess = false;
    QString project;
};

// The options of a start of the IDE; Qt's own are left to QApplication. Bad usage gives the
// status to exit with.
std::variant<Options, int> parse(const tw::ProgramOptions &program, int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (const int qtWords = tw::qtOptionWords(argc, argv, i); qtWords > 0) {
            i += qtWords - 1;
        } else if (std::strcmp(argv[i], "--quit-when-ready") == 0) {
            options.quitWhenReady = true;
        } else if (std::strcmp(argv[i], "--in-process") == 0) {
            options.inProcess = true;
        } else if (std::strcmp(argv[i], "--load-at-startup") == 0) {
            return program.usageError(
                QStringLiteral("--load-at-startup takes one ProgID and nothing else"));
        } else if (argv[i][0] == '-') {
            return program.unknownOption(argv[i]);
        } else if (!options.project.isEmpty()) {
            return program.usageError(QStringLiteral("more than one project: '%1' and '%2'")
                                          .arg(options.project, QString::fromLocal8Bit(argv[i])));
        } else {
            options.project = QString::fromLocal8Bit(argv[i]);
        }
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    const tw::ProgramOptions programOptions(kProgram, kHelp);
    if (argc > 1) {
        if (const std::optional<int> status = programOptions.answer(argv[1]))
            return *status;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load-at-startup") == 0)
        return loadAtStartup(argv[2]);
    const std::variant<Options, int> parsed = parse(programOptions, argc, argv);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const Options &options = std::get<Options>(parsed);
    // Qt's "-platform NAME" overrides QT_QPA_PLATFORM: the probe must ask the same platform.
    if (const QByteArray asked = tw::qtPlatformOption(argc, argv); !asked.isEmpty())
        qputenv("QT_QPA_PLATFORM", asked);
    // Qt aborts when it cannot open a display; say what to do instead.
    const tw::DisplayChoice display = tw::probeDisplay();
    if (!display.windows) {
        std::fputs("twsnip-ide: there is no display to show the IDE on.\n"
                   "Run it in a desktop session, or under a virtual X server:\n"
                   "  xvfb-run -a twsnip-ide [project.vbp | folder]\n",
                   stderr);
        return 3;
    }
    if (!display.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", display.platform);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("twsnip-ide"));
    tw::QtMessageBox messages;
    tw::ClassRegistry registry;
    std::unique_ptr<tw::AddinModule> addin;
    std::unique_ptr<tw::host::BusAddinFactory> busFactory;
    std::unique_ptr<tw::host::IdeProgram> program;
    if (options.inProcess) {
        addin = std::make_unique<tw::AddinModule>(messages, QCoreApplication::applicationDirPath());
        addin->registerClasses(registry);
        program = std::make_unique<tw::host::IdeProgram>(messages, registry);
    } else {
        busFactory = std::make_unique<tw::host::BusAddinFactory>(QDBusConnection::sessionBus());
        program = std::make_unique<tw::host::IdeProgram>(messages, *busFactory);
    }
    tw::host::IdeProgram &ide = *program;
    ide.start(options.project);
    tw::host::IdeMainWindow &window = ide.window();
    if (options.quitWhenReady) {
        // After the events of the start have been handled: the start as the user meets it.
        QTimer::singleShot(0, &window, [&] {
            std::printf("ready after %lld ms; add-ins loaded: %s\n",
                        static_cast<long long>(started.elapsed()),
                        qPrintable(window.addinManager().loaded().join(QLatin1String(", "))));
            std::fflush(stdout);
            window.close();
        });
    }
    const int status = QApplication::exec();
    program.reset(); // unloads the add-ins while their factory stands
    return status;
}
