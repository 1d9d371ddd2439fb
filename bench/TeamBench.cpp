// The team library beside the folder library, on libraries that scripts/bench-team.sh makes
// (a private PostgreSQL cluster and a folder of its own):
//   InsertCodeList/LABEL    the Insert Code list read on an open database, as the dialog reads it
//   OpenConnection/LABEL    the add-in's connection: the location check (open, close), then open
//   OpenAndFirstList/LABEL  the same followed by the first Insert Code list
// Each library is named on the command line, before the benchmark flags:
//   tw_bench_team --list=LABEL=NAME --connect=LABEL=NAME ... [benchmark flags]
// NAME is a folder (with its trailing separator) or a postgresql:// URI. Without a library the
// program says how it is run and measures nothing.
#include "data/CodeBlockRows.h"
#include "data/DatabaseLocation.h"
#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/runtime/PlatformError.h"

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace tw;

namespace {

struct Library
{
    std::string label;
    QString name; // what the engine opens
};

std::shared_ptr<dao::Database> open(const QString &name)
{
    return dao::DBEngine::Workspaces(0).OpenDatabase(name);
}

// A failure of the engine ends the benchmark (its message on standard error), not the program.
template <typename Body> void guarded(benchmark::State &state, Body &&body)
{
    try {
        body();
    } catch (...) {
        std::fprintf(stderr, "tw_bench_team: %s\n", qPrintable(caughtError().description()));
        state.SkipWithError("the engine raised an error (on standard error)");
    }
}

void insertCodeList(benchmark::State &state, const QString &name)
{
    guarded(state, [&] {
        const auto db = open(name);
        std::size_t rows = 0;
        for (auto _ : state) {
            const std::vector<CodeBlockEntry> entries = CodeBlockRows::listEntries(*db);
            rows = entries.size();
            benchmark::DoNotOptimize(entries.data());
        }
        db->Close();
        state.counters["rows"] = double(rows);
        state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(rows));
    });
}

// As the add-in connects: the location check opens the library and lets it go, then the
// connection opens it for good.
std::shared_ptr<dao::Database> connect(const QString &name)
{
    open(name)->Close();
    return open(name);
}

void openConnection(benchmark::State &state, const QString &name)
{
    guarded(state, [&] {
        for (auto _ : state)
            connect(name)->Close();
    });
}

void openAndFirstList(benchmark::State &state, const QString &name)
{
    guarded(state, [&] {
        for (auto _ : state) {
            const auto db = connect(name);
            benchmark::DoNotOptimize(CodeBlockRows::listEntries(*db).size());
            db->Close();
        }
    });
}

// `--KIND=LABEL=SETTING`: the setting as the library setting holds it (folder or URI).
bool takeLibrary(const std::string &argument, const std::string &kind, std::vector<Library> &into)
{
    const std::string prefix = "--" + kind + "=";
    if (argument.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = argument.substr(prefix.size());
    const std::size_t equals = rest.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    into.push_back({rest.substr(0, equals), DatabaseLocation::databasePath(
                                                QString::fromStdString(rest.substr(equals + 1)))});
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the database drivers are plugins that need it
    std::vector<Library> lists;
    std::vector<Library> connections;
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!takeLibrary(argument, "list", lists) && !takeLibrary(argument, "connect", connections))
            rest.push_back(argv[i]);
    }
    if (lists.empty() && connections.empty()) {
        std::fputs("tw_bench_team: no library named; scripts/bench-team.sh runs it as\n"
                   "  tw_bench_team --list=LABEL=SETTING --connect=LABEL=SETTING ...\n",
                   stderr);
        return 0;
    }
    for (const Library &library : lists) {
        benchmark::RegisterBenchmark(("InsertCodeList/" + library.label).c_str(), insertCodeList,
                                     library.name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const Library &library : connections) {
        benchmark::RegisterBenchmark(("OpenConnection/" + library.label).c_str(), openConnection,
                                     library.name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("OpenAndFirstList/" + library.label).c_str(),
                                     openAndFirstList, library.name)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
