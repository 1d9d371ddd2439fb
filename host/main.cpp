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
#include "platform/runtime/QtMessageBox.h"
#include "platform/system/DisplayProbe.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kUsage =
    "Usage: twsnip-ide [--quit-when-ready] [--in-process] [project.vbp | folder]\n"
    "       twsnip-ide --load-at-startup <ProgID>\n"
    "       twsnip-ide --version\n\n"
    "Opens the IDE, with the project file or the folder of .bas, .cls and .frm files when one\n"
    "is given, and loads the add-ins that VB.INI marks for loading at start-up.\n\n"
    "  --quit-when-ready  once the window is shown and the add-ins are loaded, print the time\n"
    "                     the start took and the loaded add-ins, and quit (a start-up check)\n"
    "  --in-process       create the add-in's classes in this process, not in the add-in's\n"
    "                     own process over the session bus\n"
    "  --load-at-startup  mark an add-in listed in VB.INI to be loaded whenever the IDE starts,\n"
    "                     as its box in the Add-In Manager does, and quit\n";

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
    bool valid = true;
};

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-when-ready") == 0)
            options.quitWhenReady = true;
        else if (std::strcmp(argv[i], "--in-process") == 0)
            options.inProcess = true;
        else if (argv[i][0] == '-' || !options.project.isEmpty())
            options.valid = false;
        else
            options.project = QString::fromLocal8Bit(argv[i]);
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("twsnip-ide %s\n", TW_VERSION);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load-at-startup") == 0)
        return loadAtStartup(argv[2]);
    const Options options = parse(argc, argv);
    if (!options.valid) {
        std::fputs(kUsage, stderr);
        return 2;
    }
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
