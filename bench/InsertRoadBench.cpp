// The Insert Code road's traffic between the add-in and the IDE, with the add-in in the IDE's
// process and in a process of its own, side by side in one run.
//
// Counted, from the IDE's click on a menu line of the add-in until the click returns: the click
// (AfterClick, the IDE's call into the add-in) and, inside it, the IDE calls that the add-in makes
// while it inserts:
//   after_declarations  ActiveProject, SelectedComponents, Item(0), InsertFile of a real file of
//                       twelve lines, which the IDE reads and inserts after the declarations of
//                       the sample project's form (the insertion asks for no Count)
//   paste_at_cursor     ActiveProject, ActiveForm, SetFocus
// The IDE's side is the host's real automation objects (IdeApplication over the sample project,
// as the host's tests build them, without the window). in_process: the add-in's side calls them
// directly. addin_process: a second process (this program with --addin-side) calls them through
// AutomationBus proxies over a private bus, and the click reaches it over the bus too.
// first_click_us is the first click of the road after the add-in connected, which also fetches
// the type information of each interface on the way (once per peer).
//
// Left out, being the same either way: the add-in's dialogs (showing them, the user's choice, the
// library read and written), filling the template, writing and deleting the temporary file, the
// clipboard and the paste keystroke.
#include "host/ide/IdeApplication.h"
#include "host/ide/IdeWorkspace.h"
#include "host/project/ProjectLoader.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/dbus/AutomationBus.h"
#include "platform/ide/remote/IdeDispatch.h"
#include "platform/ide/remote/IdeOnBus.h"
#include "platform/ide/remote/IdeProxies.h"
#include "platform/runtime/MessageBox.h"
#include "platform/runtime/PlatformError.h"
#include "support/PrivateBus.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace tw;

namespace {

const QString kIdeClass = QStringLiteral("twBench.Ide"); // the IDE's application object
const QString kAfterDeclarations = QStringLiteral("after_declarations");
const QString kPasteAtCursor = QStringLiteral("paste_at_cursor");
const QString kInProcess = QStringLiteral("in_process");
const QString kAddinProcess = QStringLiteral("addin_process");
const QString kTarget = QStringLiteral("frmOrders");
const QString kInsertedMark = QStringLiteral("' inserted by the road");

// ---- the add-in's side ----

// A menu handler whose click makes one road's calls into the IDE.
class RoadClick final : public vbide::MenuEventSink
{
public:
    explicit RoadClick(std::function<void()> road) : m_road(std::move(road)) {}
    void AfterClick() override { m_road(); }

private:
    std::function<void()> m_road;
};

// A submenu named after the side with a line for each road, connected as the add-in connects its
// own lines.
class AddinSide
{
public:
    AddinSide(std::shared_ptr<vbide::Application> ide, const QString &side, const QString &file)
        : m_ide(std::move(ide))
    {
        const auto items = m_ide->AddInMenu()->GetMenuItems()->AddMenu(side)->GetMenuItems();
        connectLine(*items, kAfterDeclarations, [this, file] {
            m_ide->ActiveProject()->GetSelectedComponents()->Item(0)->InsertFile(file);
        });
        connectLine(*items, kPasteAtCursor,
                    [this] { m_ide->ActiveProject()->GetActiveForm()->SetFocus(); });
    }
    ~AddinSide()
    {
        for (const auto &[line, cookie] : m_lines) {
            try {
                line->DisconnectEvents(cookie);
            } catch (...) {
                std::fprintf(stderr, "cannot disconnect a road's line: %s\n",
                             qPrintable(caughtError().description()));
            }
        }
    }
    AddinSide(const AddinSide &) = delete;
    AddinSide &operator=(const AddinSide &) = delete;

private:
    void connectLine(vbide::MenuItems &items, const QString &caption, std::function<void()> road)
    {
        auto line = items.Add(caption);
        const std::int32_t cookie = line->ConnectEvents(std::make_shared<RoadClick>(road));
        m_lines.emplace_back(std::move(line), cookie);
    }

    std::shared_ptr<vbide::Application> m_ide;
    std::vector<std::pair<std::shared_ptr<vbide::MenuLine>, std::int32_t>> m_lines;
};

// The add-in in its own process: takes the IDE's object from the bus, connects its lines, says
// so on standard output and serves the clicks until it is ended.
int addinProcess(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AutomationBus bus(QDBusConnection::sessionBus());
    vbide::carryIdeObjects(bus);
    try {
        const auto remote = bus.create(kIdeClass);
        const auto ide = std::dynamic_pointer_cast<vbide::Application>(
            vbide::proxyFor(remote->interfaceName(), remote));
        if (!ide)
            throw PlatformError(Err::TypeMismatch, QStringLiteral("%1 is no IDE").arg(kIdeClass));
        const AddinSide side(ide, kAddinProcess, QString::fromLocal8Bit(argv[2]));
        std::puts("connected");
        std::fflush(stdout);
        return QCoreApplication::exec();
    } catch (...) {
        std::fprintf(stderr, "add-in side: %s\n", qPrintable(caughtError().description()));
        return 1;
    }
}

// ---- the IDE's side ----

// The IDE's window as its automation objects see it: the sample project with its form selected
// and a code window that takes the focus.
class Workspace final : public host::IdeWorkspace
{
public:
    std::shared_ptr<host::Project> activeProject() const override { return project; }
    std::vector<std::shared_ptr<vbsource::SourceComponent>> selectedComponents() const override
    {
        return {project->component(kTarget)};
    }
    bool focusActiveCodeWindow() override
    {
        ++focused;
        return true;
    }
    void showInsertion(const std::shared_ptr<vbsource::SourceComponent> &, qsizetype) override {}

    std::shared_ptr<host::Project> project;
    int focused = 0;
};

class Ide
{
public:
    Ide()
    {
        workspace.project =
            host::ProjectLoader::open(QStringLiteral(TW_SAMPLES_DIR "/Sample.vbp")).project;
        if (!workspace.project || !workspace.project->component(kTarget))
            throw PlatformError(Err::FileNotFound, QStringLiteral("no sample project"));
        QFile form(workspace.project->component(kTarget)->filePath());
        if (!form.open(QIODevice::ReadOnly))
            throw PlatformError(Err::FileNotFound, form.fileName());
        formBytes = form.readAll();
        QFile block(file);
        if (!block.open(QIODevice::WriteOnly) || block.write(blockText()) < 0 || !block.flush())
            throw PlatformError(Err::PathFileAccess, block.fileName());
    }

    // Clicks the road's line of the side's submenu and gives the time the click took in
    // microseconds; an error of the road is raised.
    double click(const QString &side, const QString &road)
    {
        QAction *line = find(side, road);
        const int focusedBefore = workspace.focused;
        QElapsedTimer clock;
        clock.start();
        line->trigger();
        const double us = double(clock.nsecsElapsed()) / 1e3;
        if (!messages.shown().empty())
            throw PlatformError(Err::AutomationError, messages.shown().back().text);
        const auto form = workspace.project->component(kTarget);
        if (road == kAfterDeclarations ? !form->code().contains(kInsertedMark)
                                       : workspace.focused != focusedBefore + 1)
            throw PlatformError(Err::AutomationError, road + QStringLiteral(" did nothing"));
        form->setFileBytes(formBytes); // each insertion into the same form
        return us;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tw1.tmp"));
    QMenu menu;
    Workspace workspace;
    ScriptedMessageBox messages;
    const std::shared_ptr<host::IdeApplication> app =
        std::make_shared<host::IdeApplication>(&menu, workspace, messages);

private:
    static QByteArray blockText()
    {
        QByteArray text = (kInsertedMark + QStringLiteral("\r\n")).toUtf8();
        for (int n = 1; n <= 11; ++n)
            text += QByteArray("    If nCount > ") + QByteArray::number(n) + " Then Exit Sub\r\n";
        return text;
    }
    QAction *find(const QString &side, const QString &road)
    {
        for (QAction *sub : menu.actions()) {
            if (sub->menu() == nullptr || sub->text() != side)
                continue;
            for (QAction *line : sub->menu()->actions()) {
                if (line->text() == road)
                    return line;
            }
        }
        throw PlatformError(Err::InvalidCall, side + QStringLiteral(" has no line ") + road);
    }

    QByteArray formBytes;
};

// Clicks the road's line of the side once an iteration and counts the click's time.
void clicks(benchmark::State &state, Ide *ide, const QString &side, const QString &road,
            double firstClick)
{
    for (auto _ : state) {
        try {
            state.SetIterationTime(ide->click(side, road) / 1e6);
        } catch (...) {
            state.SkipWithError(qPrintable(caughtError().description()));
            break;
        }
    }
    state.counters["first_click_us"] = firstClick;
}

void registerRoads(Ide &ide)
{
    for (const QString &road : {kAfterDeclarations, kPasteAtCursor}) {
        for (const QString &side : {kInProcess, kAddinProcess}) {
            const QString name = QStringLiteral("BM_Road/%1/%2").arg(road, side);
            benchmark::RegisterBenchmark(qPrintable(name), clicks, &ide, side, road,
                                         ide.click(side, road))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

// Waits, serving the bus meanwhile, for the add-in's process to say that it is connected.
bool connected(QProcess &addin)
{
    QEventLoop loop;
    QObject::connect(&addin, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (addin.canReadLine())
            loop.quit();
    });
    QObject::connect(&addin, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!addin.canReadLine())
        loop.exec();
    return addin.canReadLine() && addin.readLine().trimmed() == "connected";
}

int run(Ide &ide)
{
    // No service files: the add-in's side is started here, not by the bus.
    const test::PrivateBus bus(ide.dir.path());
    if (!bus.fault().isEmpty())
        throw PlatformError(Err::AutomationError, bus.fault());
    AutomationBus ideBus(bus.connection());
    vbide::carryIdeObjects(ideBus);
    ClassRegistry classes;
    classes.registerClass(kIdeClass, [&ide] { return vbide::dispatchFor(ide.app); });
    QString fault;
    if (!ideBus.serve(classes, {kIdeClass}, &fault))
        throw PlatformError(Err::AutomationError, fault);

    QProcess addin;
    addin.setProcessEnvironment(bus.environment());
    addin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    addin.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--addin-side"), ide.file});
    const auto end = qScopeGuard([&addin] {
        addin.terminate();
        addin.waitForFinished(20000);
    });
    if (!connected(addin))
        throw PlatformError(Err::AutomationError,
                            QStringLiteral("the add-in's process did not connect"));
    const AddinSide local(ide.app, kInProcess, ide.file);
    registerRoads(ide);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--addin-side") == 0)
        return addinProcess(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        Ide ide;
        const int status = run(ide);
        benchmark::Shutdown();
        return status;
    } catch (...) {
        std::fprintf(stderr, "%s\n", qPrintable(caughtError().description()));
        return 1;
    }
}
