// The IDE's start as a user meets it: from nothing to the window shown, the sample project open
// and the add-in connected with its submenu, on Qt's offscreen platform.
#include "BenchLibrary.h"

#include "data/DatabaseLocation.h"
#include "host/IdeProgram.h"
#include "host/ui/IdeMainWindow.h"
#include "main/AddinModule.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/database/DBEngine.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A user's folders in a temporary directory: a code block library, the setting pointing at
// it, VB.INI loading the add-in at start-up, and a copy of the sample project.
class StartFixture
{
public:
    StartFixture()
    {
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        qunsetenv("WINDIR");
        const QString library = m_dir.filePath(QStringLiteral("library")) + QLatin1Char('/');
        tw::bench::createLibrary(tw::DatabaseLocation::databasePath(library), 0, {});
        tw::SettingsStore::write(tw::DatabaseLocation::application(),
                                 tw::DatabaseLocation::section(), tw::DatabaseLocation::writeKey(),
                                 library);
        QDir().mkpath(m_dir.filePath(QStringLiteral("config/vb4")));
        QFile ini(m_dir.filePath(QStringLiteral("config/vb4/VB.INI")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Add-Ins32]\r\ntwSnipvault32.twSnip=1\r\n");
        const QDir samples(QStringLiteral(TW_SAMPLES_DIR));
        QDir().mkpath(m_dir.filePath(QStringLiteral("Sample")));
        for (const QString &name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), m_dir.filePath(QStringLiteral("Sample/") + name));
    }

    QString project() const { return m_dir.filePath(QStringLiteral("Sample/Sample.vbp")); }

private:
    QTemporaryDir m_dir;
};

void BM_IdeStartWithAddinConnected(benchmark::State &state)
{
    const StartFixture fixture;
    tw::StderrMessageBox messages;
    for (auto _ : state) {
        tw::ClassRegistry registry;
        tw::AddinModule addin(messages, QCoreApplication::applicationDirPath());
        addin.registerClasses(registry);
        auto ide = std::make_unique<tw::host::IdeProgram>(messages, registry);
        ide->start(fixture.project());
        QApplication::processEvents();
        const bool connected = ide->window().addInsMenuAction(
            {QStringLiteral("Tarrowind Snipvault"), QStringLiteral("Insert Code...")});
        state.PauseTiming(); // closing is not part of the start
        ide.reset();
        state.ResumeTiming();
        if (!connected) {
            state.SkipWithError("the add-in did not connect");
            break;
        }
    }
}
BENCHMARK(BM_IdeStartWithAddinConnected)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
