// The command "Insert Code..." as a user meets it, on Qt's offscreen platform: from the menu
// click to the list of blocks shown, and from the click of "&Insert after declarations" to the
// IDE's InsertFile returning.
#include "BenchLibrary.h"

#include "addin/AddinServices.h"
#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "data/Slots.h"
#include "insert/InsertForms.h"
#include "insert/InsertServices.h"
#include "insert/frmPars.h"
#include "main/AddinForms.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/ListBox.h"
#include "platform/dialogs/SystemKeySender.h"
#include "platform/profile/SettingsStore.h"
#include "platform/system/QtClipboard.h"
#include "platform/system/QtPendingEvents.h"
#include "support/RecordingHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace tw;

namespace {

// A library of `rows` listed blocks, made once per size.
bench::LibrarySizes &libraries()
{
    static bench::LibrarySizes instance([](int n) {
        CodeBlock block;
        block.description = QStringLiteral("Code block number %1").arg(n);
        block.code = QStringLiteral("Dim <#1#> As Long");
        block.parNames[0] = QStringLiteral("Name");
        return block;
    });
    return instance;
}

// The add-in connected to a recording IDE with its real dialogs, on the library `folder`.
class Connected
{
public:
    explicit Connected(const QString &folder)
    {
        registerInsertForms(forms, insert);
        SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                             DatabaseLocation::writeKey(), folder);
        snip->ConnectAddIn(host.application());
    }
    ~Connected()
    {
        snip->DisconnectAddIn(0);
        gVBInst.reset();
    }

    test::FormTestServices fake;
    QtClipboard clipboard;
    SystemKeySender keys;
    QtPendingEvents events;
    InsertServices insert{clipboard, keys, events};
    FormInstances forms{fake.services()};
    AddinForms dialogs{forms};
    HelpFile helpFile;
    AddinServices services{fake.messages, dialogs, QString(), helpFile};
    test::RecordingHost host;
    std::shared_ptr<twSnip> snip = std::make_shared<twSnip>(services);
};

QWidget *modal(const QString &name)
{
    QWidget *w = QApplication::activeModalWidget();
    return w != nullptr && w->objectName() == name ? w : nullptr;
}

void click(QWidget *window, const QString &button)
{
    if (window != nullptr)
        if (auto *b = window->findChild<QAbstractButton *>(button))
            b->click();
}

// From the click on "Insert Code..." to the dialog shown with its list filled and painted.
void BM_InsertCodeListShown(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString folder = libraries().folder(rows);
    Connected addin(folder);
    int listed = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        double seconds = 0;
        // Queued before the command: it runs once the dialog's modal loop has started.
        QTimer::singleShot(0, [&] {
            QApplication::processEvents(); // the first paint of the window and its list
            seconds = double(clock.nsecsElapsed()) / 1e9;
            QWidget *w = modal(QStringLiteral("frmCodeSel"));
            if (w != nullptr)
                listed = w->findChild<ListBox *>(QStringLiteral("lbCodeBlock"))->ListCount();
            click(w, QStringLiteral("btnComm(1)"));
        });
        clock.start();
        addin.host.click(productTitle(), QStringLiteral("Insert Code..."));
        state.SetIterationTime(seconds);
        if (listed != rows) {
            state.SkipWithError("the list does not hold every block");
            break;
        }
    }
    state.counters["blocks"] = listed;
}
BENCHMARK(BM_InsertCodeListShown)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// An IDE whose selected component reads the inserted file, as the IDE does, and notes when
// InsertFile returns.
class TimedIde final : public vbide::Application
{
public:
    QElapsedTimer clock;
    double seconds = 0;
    qsizetype inserted = 0;

    std::shared_ptr<vbide::Menu> AddInMenu() override { return nullptr; }
    std::shared_ptr<vbide::Project> ActiveProject() override
    {
        return std::make_shared<Project>(*this);
    }

private:
    struct Component final : vbide::Component
    {
        explicit Component(TimedIde &i) : ide(i) {}
        void InsertFile(const QString &fileName) override
        {
            QFile file(fileName);
            if (file.open(QIODevice::ReadOnly))
                ide.inserted = QString::fromUtf8(file.readAll()).size();
            ide.seconds = double(ide.clock.nsecsElapsed()) / 1e9;
        }
        TimedIde &ide;
    };
    struct Selection final : vbide::SelectedComponents
    {
        explicit Selection(TimedIde &i) : ide(i) {}
        std::int32_t Count() const override { return 1; }
        std::shared_ptr<vbide::Component> Item(std::int32_t) override
        {
            return std::make_shared<Component>(ide);
        }
        TimedIde &ide;
    };
    struct Project final : vbide::Project
    {
        explicit Project(TimedIde &i) : ide(i) {}
        std::shared_ptr<vbide::ActiveForm> GetActiveForm() override { return nullptr; }
        std::shared_ptr<vbide::SelectedComponents> GetSelectedComponents() override
        {
            return std::make_shared<Selection>(ide);
        }
        TimedIde &ide;
    };
};

// A template of 32,767 characters: indented lines with two parameters each.
QString longTemplate()
{
    const QString line = QStringLiteral("@If <#1#> > 0 Then <#2#> = <#2#> + <#1#>\r\n");
    QString text;
    while (text.size() + line.size() <= 32767)
        text += line;
    text += QString(32767 - text.size(), QLatin1Char('\''));
    return text;
}

// From the click of "&Insert after declarations" (the values typed are saved, the template
// filled and expanded, the file written) to the IDE's InsertFile returning.
void BM_InsertAfterDeclarationsClick(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/library/");
    QDir().mkpath(folder);
    QDir().mkpath(dir.path() + QStringLiteral("/tmp"));
    qputenv("TMPDIR", (dir.path() + QStringLiteral("/tmp")).toUtf8());
    bench::createLibrary(DatabaseLocation::databasePath(folder), 1, [](int) {
        CodeBlock block;
        block.description = QStringLiteral("Long");
        block.code = longTemplate();
        block.parNames[0] = QStringLiteral("Step");
        block.parNames[1] = QStringLiteral("Total");
        block.lastValues[0] = QStringLiteral("nStep");
        block.lastValues[1] = QStringLiteral("nTotal");
        return block;
    });
    Connected addin(folder);
    const auto ide = std::make_shared<TimedIde>();
    gVBInst = ide;
    StoreSlot(1, Variant(std::int32_t(1)));
    int typed = 0;
    for (auto _ : state) {
        ide->seconds = -1;
        QTimer::singleShot(0, [&] {
            QWidget *w = modal(QStringLiteral("frmPars"));
            if (w == nullptr) {
                for (QWidget *top : QApplication::topLevelWidgets())
                    top->hide(); // ends the modal loop: the run reports the failure
                return;
            }
            // A value typed, as the user does before the click: the row is written too.
            auto *box = w->findChild<BoundTextBox *>(QStringLiteral("txtPar(0)"));
            box->setText(QStringLiteral("nStep%1").arg(++typed % 10));
            box->setDataChanged(true);
            ide->clock.start();
            click(w, QStringLiteral("btnComm(2)"));
        });
        addin.forms.get<frmPars>().Display(addin.snip);
        addin.forms.release<frmPars>();
        if (ide->seconds < 0 || ide->inserted <= 32767) {
            state.SkipWithError("nothing was inserted");
            break;
        }
        state.SetIterationTime(ide->seconds);
    }
    state.counters["chars"] = double(ide->inserted);
}
BENCHMARK(BM_InsertAfterDeclarationsClick)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
