// The inputs and the load of scripts/bench-team.sh:
//   tw_team_bench_tool library SETTING COUNT   a library of COUNT realistic blocks at SETTING (a
//                                              folder, or a postgresql:// URI of a new database)
//   tw_team_bench_tool starter SETTING         the starter library at SETTING
//   tw_team_bench_tool list SETTING            the Insert Code list printed (key, tab, description)
//   tw_team_bench_tool load-library URI        a new database at URI with the load's few blocks
//   tw_team_bench_tool load [--fillers N] [--editors N] [--fills N] URI [URI ...]
//       on the load's library (fresh from load-library), N processes that each fill a
//       block --fills times as `twsnip fill --set 1=VALUE --module NAME` does (the values
//       remembered), the eight blocks taken in turn (two fillers to a block at 16), beside
//       processes that edit the blocks' templates until the fills are done. Workers take the
//       URIs in turn (one per server user). Prints fills per second and the latencies of a
//       fill, and checks that no saved write was lost; a save that another's save refused
//       (3197) is counted, any other error fails the run.
// A run that fails exits 1 with the reason on standard error; bad usage exits 2.
#include "BenchLibrary.h"
#include "RealisticBlocks.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "data/StarterBlocks.h"
#include "data/StarterLibrary.h"
#include "platform/database/DaoErrors.h"
#include "platform/database/Recordset.h"
#include "platform/runtime/PlatformError.h"
#include "tools/twsnip/BlockFill.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace tw;

namespace {

// The blocks of the load: two fillers to a block, so that fills meet as well as edits.
constexpr int LoadBlocks = 8;
constexpr unsigned long EditPauseMs = 5;
// The start of a line that an edit appends to a template.
QString editMark()
{
    return QStringLiteral("' edit ");
}

int usage()
{
    std::fputs("Usage: tw_team_bench_tool library SETTING COUNT\n"
               "       tw_team_bench_tool starter SETTING\n"
               "       tw_team_bench_tool list SETTING\n"
               "       tw_team_bench_tool load-library URI\n"
               "       tw_team_bench_tool load [--fillers N] [--editors N] [--fills N] URI "
               "[URI ...]\n",
               stderr);
    return 2;
}

int fail(const QString &text)
{
    std::fprintf(stderr, "tw_team_bench_tool: %s\n", qPrintable(text));
    return 1;
}

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isConflict(const PlatformError &error)
{
    return error.number() == dao::DbErr::WriteConflict;
}

int makeLibrary(const QString &setting, int count)
{
    if (DatabaseLocation::isServer(setting)) {
        bench::createTeamLibrary(setting, count, bench::realisticBlock);
        return 0;
    }
    const QString path = DatabaseLocation::databasePath(QDir(setting).absolutePath() + u'/');
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 exists already").arg(path));
    bench::createLibrary(path, count, bench::realisticBlock);
    return 0;
}

int makeStarter(const QString &setting)
{
    if (!DatabaseLocation::isServer(setting)) {
        QDir().mkpath(setting);
        createStarterLibrary(QDir(setting).absolutePath() + u'/');
        return 0;
    }
    const std::vector<CodeBlock> blocks = starterBlocks();
    bench::createTeamLibrary(setting, int(blocks.size()),
                             [&blocks](int n) { return blocks[std::size_t(n - 1)]; });
    return 0;
}

// The Insert Code list printed as `twsnip list` prints it (key, tab, description), for timing
// the whole road of a process beside psql and sqlite3.
int printList(const QString &setting)
{
    const auto db =
        dao::DBEngine::Workspaces(0).OpenDatabase(DatabaseLocation::databasePath(setting));
    QByteArray out;
    for (const CodeBlockEntry &entry : CodeBlockRows::listEntries(*db)) {
        out += QByteArray::number(entry.id);
        out += '\t';
        out += entry.text.toUtf8();
        out += '\n';
    }
    db->Close();
    return std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout) ==
                   std::size_t(out.size())
               ? 0
               : fail(QStringLiteral("cannot write the list"));
}

// A worker connects, says "ready", and starts when the coordinator writes a line: every worker
// is connected before the first fill.
void awaitStart()
{
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

// Prints "span START END", then "saved NS VALUE" or "conflict NS" for each fill.
int fillWorker(const QString &uri, std::int32_t id, int fills, const QString &tag)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    const std::optional<CodeBlock> block = CodeBlockRows::readBlock(*db, id);
    if (!block)
        return fail(QStringLiteral("the library holds no block %1").arg(id));
    awaitStart();
    std::vector<std::string> lines;
    lines.reserve(std::size_t(fills));
    const std::int64_t start = nowNs();
    for (int i = 1; i <= fills; ++i) {
        const QString value = QStringLiteral("%1-%2").arg(tag).arg(i);
        snip::FillValues values;
        values.parameters.emplace_back(QStringLiteral("1"), value);
        values.moduleName = QStringLiteral("Module") + tag;
        const std::int64_t before = nowNs();
        try {
            snip::fillBlock(*db, *block, values, true);
            lines.push_back("saved " + std::to_string(nowNs() - before) + ' ' +
                            value.toStdString());
        } catch (const PlatformError &error) {
            if (!isConflict(error))
                return fail(error.description());
            lines.push_back("conflict " + std::to_string(nowNs() - before));
        }
    }
    std::cout << "span " << start << ' ' << nowNs() << '\n';
    for (const std::string &line : lines)
        std::cout << line << '\n';
    db->Close();
    return 0;
}

// Appends a line to the template of each block in turn, as an editor saves a row, a few
// milliseconds apart (people edit; the fills are the load), until the file `stop` exists.
// Prints "saved ID TAG" or "conflict" for each edit.
int editWorker(const QString &uri, const QString &stop, const QString &tag)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uri);
    awaitStart();
    std::vector<std::string> lines;
    for (int i = 1; !QFileInfo::exists(stop); ++i) {
        const std::int32_t id = (i - 1) % LoadBlocks + 1;
        const QString mark = QStringLiteral("%1-%2").arg(tag).arg(i);
        const auto rows = db->OpenRecordset(CodeBlockSources::parameters(id));
        try {
            rows->MoveFirst();
            const QString code = rows->Collect(CodeBlocksTable::code()).toText();
            rows->setCollect(CodeBlocksTable::code(),
                             Variant(code + QStringLiteral("\r\n") + editMark() + mark));
            rows->Update();
            lines.push_back("saved " + std::to_string(id) + ' ' + mark.toStdString());
        } catch (const PlatformError &error) {
            if (!isConflict(error))
                return fail(error.description());
            rows->CancelUpdate(); // the other's save stands
            lines.push_back("conflict");
        }
        rows->Close();
        QThread::msleep(EditPauseMs);
    }
    for (const std::string &line : lines)
        std::cout << line << '\n';
    db->Close();
    return 0;
}

struct Worker
{
    std::unique_ptr<QProcess> process;
    QString what;
    std::int32_t block = 0;
};

std::unique_ptr<QProcess> startWorker(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
}

// Waits for a worker to finish and gives its output lines; raises with its error output when
// it failed.
QStringList finished(Worker &worker)
{
    QProcess &process = *worker.process;
    process.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw PlatformError(Err::InvalidCall, QStringLiteral("%1 failed (exit %2): %3")
                                                  .arg(worker.what)
                                                  .arg(process.exitCode())
                                                  .arg(errors));
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

double percentile(std::vector<std::int64_t> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return double(values[std::min(at, values.size() - 1)]) / 1e6;
}

// The load's blocks in a new database at `uri`: a parameter to fill, a template that edits grow.
int makeLoadLibrary(const QString &uri)
{
    const auto db = dao::DBEngine::Workspaces(0).CreateDatabase(uri);
    CodeBlocksTable::create(*db);
    std::vector<CodeBlock> blocks;
    for (int n = 1; n <= LoadBlocks; ++n) {
        CodeBlock block;
        block.description = QStringLiteral("Load block %1").arg(n);
        block.code = QStringLiteral("Dim <#1#> As Long ' in <#9#>");
        block.env = 1;
        block.hasParams = true;
        block.parNames[0] = QStringLiteral("Name");
        blocks.push_back(block);
    }
    CodeBlockRows::appendBlocks(*db, blocks);
    db->Close();
    return 0;
}

int runLoad(const QStringList &uris, int fillers, int editors, int fills)
{
    QTemporaryDir scratch;
    const QString stop = scratch.filePath(QStringLiteral("stop"));
    std::vector<Worker> fillWorkers;
    std::vector<Worker> editWorkers;
    int next = 0;
    const auto uri = [&] { return uris[next++ % int(uris.size())]; };
    for (int p = 0; p < fillers; ++p) {
        const std::int32_t id = p % LoadBlocks + 1;
        const QString tag = QStringLiteral("f%1").arg(p + 1);
        fillWorkers.push_back({startWorker({QStringLiteral("fill-worker"), uri(),
                                            QString::number(id), QString::number(fills), tag}),
                               QStringLiteral("filler %1").arg(tag), id});
    }
    for (int e = 0; e < editors; ++e) {
        const QString tag = QStringLiteral("e%1").arg(e + 1);
        editWorkers.push_back({startWorker({QStringLiteral("edit-worker"), uri(), stop, tag}),
                               QStringLiteral("editor %1").arg(tag), 0});
    }
    std::vector<Worker *> all;
    for (Worker &w : fillWorkers)
        all.push_back(&w);
    for (Worker &w : editWorkers)
        all.push_back(&w);
    for (Worker *w : all) {
        while (!w->process->canReadLine() && w->process->waitForReadyRead(-1)) {
        }
        if (w->process->readLine().trimmed() != "ready")
            return fail(w->what + QStringLiteral(" did not start: ") +
                        QString::fromLocal8Bit(w->process->readAllStandardError()));
    }
    for (Worker *w : all)
        w->process->write("go\n");
    for (Worker *w : all)
        w->process->waitForBytesWritten(-1);

    std::vector<std::int64_t> latencies;
    std::int64_t first = 0;
    std::int64_t last = 0;
    int saved = 0;
    int fillConflicts = 0;
    // Per block, the values saved, each filler's in its order.
    std::map<std::int32_t, std::map<QString, QStringList>> savedValues;
    for (Worker &w : fillWorkers) {
        const QStringList lines = finished(w);
        int count = 0;
        for (const QString &line : lines) {
            const QStringList parts = line.split(u' ');
            if (parts[0] == QLatin1String("span")) {
                const std::int64_t start = parts[1].toLongLong();
                const std::int64_t end = parts[2].toLongLong();
                first = first == 0 ? start : std::min(first, start);
                last = std::max(last, end);
                continue;
            }
            ++count;
            latencies.push_back(parts[1].toLongLong());
            if (parts[0] == QLatin1String("saved")) {
                ++saved;
                savedValues[w.block][w.what].append(parts[2]);
            } else {
                ++fillConflicts;
            }
        }
        if (count != fills)
            return fail(
                QStringLiteral("%1 reported %2 fills of %3").arg(w.what).arg(count).arg(fills));
    }
    QFile stopping(stop);
    if (!stopping.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(stop, stopping.errorString()));
    int edits = 0;
    int editConflicts = 0;
    std::map<std::int32_t, std::multiset<QString>> savedEdits;
    for (Worker &w : editWorkers) {
        for (const QString &line : finished(w)) {
            const QStringList parts = line.split(u' ');
            if (parts[0] == QLatin1String("saved")) {
                ++edits;
                savedEdits[parts[1].toInt()].insert(parts[2]);
            } else {
                ++editConflicts;
            }
        }
    }

    // No saved write lost: every edit saved is in its template once and no other is; each
    // block's remembered value is the last one saved by one of its fillers.
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(uris.front());
    for (const CodeBlock &block : CodeBlockRows::readAllBlocks(*db)) {
        std::multiset<QString> found;
        for (const QString &line : block.code.value_or(QString()).split(QStringLiteral("\r\n"))) {
            if (line.startsWith(editMark()))
                found.insert(line.mid(editMark().size()));
        }
        if (found != savedEdits[block.id])
            return fail(QStringLiteral("block %1 holds %2 edits, %3 were saved")
                            .arg(block.id)
                            .arg(found.size())
                            .arg(savedEdits[block.id].size()));
        const QString value = block.lastValues[0].value_or(QString());
        const auto &byFiller = savedValues[block.id];
        const bool lastOfAFiller =
            std::any_of(byFiller.begin(), byFiller.end(),
                        [&](const auto &entry) { return entry.second.last() == value; });
        if (!byFiller.empty() && !lastOfAFiller)
            return fail(QStringLiteral("block %1 remembers '%2', which is no filler's last saved "
                                       "value")
                            .arg(block.id)
                            .arg(value));
    }
    db->Close();

    const double seconds = double(last - first) / 1e9;
    const int attempts = fillers * fills;
    std::printf("fills %d saved %d conflicts %d seconds %.3f fills_per_s %.1f "
                "saved_per_s %.1f p50_ms %.2f p95_ms %.2f edits %d edit_conflicts %d\n",
                attempts, saved, fillConflicts, seconds, attempts / seconds, saved / seconds,
                percentile(latencies, 0.50), percentile(latencies, 0.95), edits, editConflicts);
    return 0;
}

int positive(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? value : -1;
}

int run(const QStringList &args)
{
    const QString command = args.value(0);
    if (command == QLatin1String("library") && args.size() == 3 && positive(args[2]) >= 0)
        return makeLibrary(args[1], positive(args[2]));
    if (command == QLatin1String("starter") && args.size() == 2)
        return makeStarter(args[1]);
    if (command == QLatin1String("list") && args.size() == 2)
        return printList(args[1]);
    if (command == QLatin1String("load-library") && args.size() == 2)
        return makeLoadLibrary(args[1]);
    if (command == QLatin1String("fill-worker") && args.size() == 5)
        return fillWorker(args[1], args[2].toInt(), positive(args[3]), args[4]);
    if (command == QLatin1String("edit-worker") && args.size() == 4)
        return editWorker(args[1], args[2], args[3]);
    if (command != QLatin1String("load"))
        return usage();
    int fillers = 16;
    int editors = 4;
    int fills = 500;
    QStringList uris;
    for (qsizetype i = 1; i < args.size(); ++i) {
        int *option = args[i] == QLatin1String("--fillers")   ? &fillers
                      : args[i] == QLatin1String("--editors") ? &editors
                      : args[i] == QLatin1String("--fills")   ? &fills
                                                              : nullptr;
        if (!option) {
            uris << args[i];
            continue;
        }
        if (++i == args.size() || (*option = positive(args[i])) < 0)
            return usage();
    }
    if (uris.isEmpty() || fillers == 0 || fills == 0)
        return usage();
    return runLoad(uris, fillers, editors, fills);
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    try {
        return run(app.arguments().mid(1));
    } catch (...) {
        return fail(caughtError().description());
    }
}
