#include "BenchLibrary.h"

#include "addin/AddinServices.h"
#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "editor/frmCodeBlocks.h"
#include "main/AddinForms.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/DataControl.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/HelpViewer.h"
#include "platform/dialogs/SystemDrives.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>

using namespace tw;

namespace {

class NoHelp final : public HelpViewer
{
public:
    void showHelp(int, QWidget *) override {}
};

// The program around the editor: settings pointing at a library, a connect object that has
// loaded them, and the forms.
struct Program
{
    explicit Program(const QString &folder)
    {
        SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                             DatabaseLocation::writeKey(), folder);
        snip->LoadSettings();
    }

    StderrMessageBox messages;
    NoHelp help;
    SystemDrives drives;
    FormInstances forms{FormServices{messages, help, drives}};
    AddinForms dialogs{forms};
    HelpFile helpFile;
    AddinServices services{messages, dialogs, QString(), helpFile};
    std::shared_ptr<twSnip> snip = std::make_shared<twSnip>(services);
};

// Libraries of n listed blocks, each with a template of about a thousand characters, made once
// per size in a folder of their own.
bench::LibrarySizes &libraries()
{
    // Block n: "Block n", "Has params" ticked for odd n, par1 "p" with the last value "v<n>", a
    // template of two short lines and a thousand characters more.
    static bench::LibrarySizes instance([padding = QStringLiteral("@x").repeated(500)](int n) {
        CodeBlock block;
        block.description = QStringLiteral("Block %1").arg(n);
        block.code = QStringLiteral("first %1\r\nsecond %1\r\n").arg(n) + padding;
        block.hasParams = n % 2 == 1;
        block.parNames[0] = QStringLiteral("p");
        block.lastValues[0] = QStringLiteral("v%1").arg(n);
        return block;
    });
    return instance;
}

// Shows the editor and runs `inside` once its window is up, then closes it with Ok.
void withEditor(Program &program, const std::function<void(QWidget &)> &inside)
{
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (window == nullptr)
            return;
        inside(*window);
        window->findChild<QAbstractButton *>(QStringLiteral("btnComm(0)"))->click();
    });
    program.forms.get<frmCodeBlocks>().Display(program.snip);
    program.forms.release<frmCodeBlocks>();
}

// From Display to the window shown and painted with the first row in its boxes: the dialog's
// load, its data control's own connection, the record source and the first row.
void BM_OpenEditor(benchmark::State &state)
{
    Program program(libraries().folder(int(state.range(0))));
    for (auto _ : state) {
        QElapsedTimer clock;
        double seconds = 0;
        clock.start();
        withEditor(program, [&](QWidget &window) {
            window.repaint();
            seconds = double(clock.nsecsElapsed()) / 1e9;
        });
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_OpenEditor)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A click of Data1's next button, then of its previous button, from the middle of the table:
// the row is validated, read fresh, shown in every box and repositioned, the window repainted.
void BM_EditorNextRow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Program program(libraries().folder(rows));
    withEditor(program, [&](QWidget &window) {
        auto *data = window.findChild<DataControl *>(QStringLiteral("Data1"));
        data->Recordset()->setAbsolutePosition(rows / 2);
        QAbstractButton *next = data->findChild<QToolButton *>(QStringLiteral("btnNext"));
        QAbstractButton *previous = data->findChild<QToolButton *>(QStringLiteral("btnPrevious"));
        for (auto _ : state) {
            next->click();
            window.repaint();
            previous->click();
            window.repaint();
        }
        state.SetItemsProcessed(state.iterations() * 2);
    });
}
BENCHMARK(BM_EditorNextRow)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings store of this run lives in a folder of its own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
