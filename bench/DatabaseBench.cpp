#include "BenchLibrary.h"

#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "data/StarterBlocks.h"
#include "platform/database/BoundField.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <vector>

using namespace tw;

namespace {

// Libraries of the starter blocks repeated to the size asked for, made once per size.
bench::LibrarySizes &libraries()
{
    static bench::LibrarySizes instance([starters = starterBlocks()](int n) {
        const int count = int(starters.size());
        if (n <= count)
            return starters[std::size_t(n - 1)];
        CodeBlock copy = starters[std::size_t(n % count)];
        copy.description = *copy.description + QStringLiteral(" %1").arg(n);
        return copy;
    });
    return instance;
}

// Every field of the table bound, as the editor and the parameters dialog bind them together.
class BoundRow
{
public:
    explicit BoundRow(dao::DataControlModel &model) : m_model(model)
    {
        QStringList names{CodeBlocksTable::description(), CodeBlocksTable::code(),
                          CodeBlocksTable::fields(), CodeBlocksTable::moduleName()};
        for (int n = 1; n <= CodeBlocksTable::ParameterCount; ++n)
            names << CodeBlocksTable::par(n) << CodeBlocksTable::lastParVal(n);
        for (const QString &name : names) {
            m_fields.push_back(std::make_unique<dao::BoundField>(name));
            m_model.bind(*m_fields.back());
        }
    }
    ~BoundRow()
    {
        for (const auto &field : m_fields)
            m_model.unbind(*field);
    }
    BoundRow(const BoundRow &) = delete;
    BoundRow &operator=(const BoundRow &) = delete;

private:
    dao::DataControlModel &m_model;
    std::vector<std::unique_ptr<dao::BoundField>> m_fields;
};

// The Insert Code list: every row's description and key, on the connect object's open database.
void BM_InsertCodeList(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(libraries().path(rows));
    for (auto _ : state) {
        const auto rs = db->OpenRecordset(CodeBlockSources::insertCodeList());
        if (rs->RecordCount() > 0) {
            rs->MoveFirst();
            while (!rs->Eof()) {
                QString description = rs->Collect(QStringLiteral("Description")).toText();
                std::int32_t key = rs->Collect(QStringLiteral("id code")).toLong();
                benchmark::DoNotOptimize(description);
                benchmark::DoNotOptimize(key);
                rs->MoveNext();
            }
        }
        rs->Close();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_InsertCodeList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The editor's record source run on an open database, up to its first row read whole.
void BM_OpenEditorSource(benchmark::State &state)
{
    const auto db =
        dao::DBEngine::Workspaces(0).OpenDatabase(libraries().path(int(state.range(0))));
    for (auto _ : state) {
        const auto rs = db->OpenRecordset(CodeBlockSources::editor());
        rs->rereadCurrent();
        benchmark::DoNotOptimize(rs->Collect(QStringLiteral("code")));
        rs->Close();
    }
}
BENCHMARK(BM_OpenEditorSource)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The editor's data control from nothing to its first row shown: its own connection opened,
// the record source run, every field bound.
void BM_EditorRefresh(benchmark::State &state)
{
    const QString path = libraries().path(int(state.range(0)));
    for (auto _ : state) {
        dao::DataControlModel model;
        const BoundRow bound(model);
        model.setDatabaseName(path);
        model.setRecordSource(CodeBlockSources::editor());
        model.setEofAction(dao::DataControlModel::EofAction::AddNew);
        model.refresh();
        model.release();
    }
}
BENCHMARK(BM_EditorRefresh)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A move of the editor's data control to the next or previous row, every field bound: the row
// is read fresh, shown, and the events run. The cost must not grow with the number of rows.
void BM_EditorMove(benchmark::State &state)
{
    const int rows = int(state.range(0));
    dao::DataControlModel model;
    const BoundRow bound(model);
    model.setDatabaseName(libraries().path(rows));
    model.setRecordSource(CodeBlockSources::editor());
    model.setEofAction(dao::DataControlModel::EofAction::AddNew);
    model.onValidate([](int &, bool &) {});
    model.onReposition([] {});
    model.refresh();
    model.recordset()->setAbsolutePosition(rows / 2);
    for (auto _ : state) {
        model.moveNext();
        model.movePrevious();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_EditorMove)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Heap held by the editor's open data control (connection, page cache, keys, the row shown).
// The figure at 100,000 rows less the figure at 0 rows is the cost of the rows.
void BM_EditorMemory(benchmark::State &state)
{
    const QString path = libraries().path(int(state.range(0)));
    double megabytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        dao::DataControlModel model;
        const BoundRow bound(model);
        model.setDatabaseName(path);
        model.setRecordSource(CodeBlockSources::editor());
        model.refresh();
        model.moveNext();
        megabytes = double(heapInUse() - before) / (1024.0 * 1024.0);
        model.release();
    }
    state.counters["heap_MB"] = megabytes;
}
BENCHMARK(BM_EditorMemory)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the SQLite driver is a plugin that needs it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
