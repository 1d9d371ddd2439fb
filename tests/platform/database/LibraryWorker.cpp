// A second process for the tests that need one: it works on a library through the engine as the
// add-in does, and says on stdout what it did.
//
//   tw_library_worker add PATH COUNT TAG [network]  adds COUNT blocks "TAG n", each saved alone,
//                                                   and writes row 1 after each; a write that
//                                                   meets the other writer's lock for longer
//                                                   than the engine waits is tried again, as the
//                                                   user's Retry in the error prompt would
//   tw_library_worker import PATH COUNT TAG [hold]  adds COUNT blocks "TAG n" in one
//                                                   transaction; with hold, says "written" once
//                                                   they are written and waits to be killed
//                                                   instead of committing
//   tw_library_worker save NAME COUNT TAG           saves row 1 COUNT times through a data
//                                                   control, each time adding "|TAG n" to the
//                                                   description it shows; a save refused because
//                                                   the other writer changed the row (3197) is
//                                                   made again on the row read anew, as the user
//                                                   would; prints "saved COUNT conflicts N"
//   tw_library_worker fill NAME ID COUNT TAG        remembers "TAG n" as the first value and the
//                                                   module name of block ID, n = 1 ... COUNT, as
//                                                   the parameters dialog saves them; prints
//                                                   "filled COUNT"
//   tw_library_worker read PATH                     reads the Insert Code list, prints "read N"
//   tw_library_worker create FOLDER STEP [hold]     creates a starter library and is killed
//                                                   (SIGKILL) at checkpoint STEP of the build;
//                                                   with hold, says "holding while building
//                                                   FILE" there and waits to be killed
#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/CodeBlocksTable.h"
#include "data/StarterLibrary.h"
#include "platform/database/BoundField.h"
#include "platform/database/DBEngine.h"
#include "platform/database/DataControlModel.h"
#include "platform/database/Recordset.h"
#include "platform/database/Transaction.h"
#include "platform/runtime/PlatformError.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace tw;

namespace {

// The error prompt's Retry for a lock held longer than the engine waits; any other error ends.
template <typename Step> void retryingLocks(int &retries, Step &&step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const PlatformError &error) {
            if (error.number() != 3260 && error.number() != 3045)
                throw;
            ++retries;
        }
    }
}

int add(const QString &path, int count, const QString &tag, bool network)
{
    int retries = 0;
    const dao::Workspace workspace(
        network ? dao::FolderProbe([](const QString &) { return dao::FolderKind::Network; })
                : dao::FolderProbe(dao::folderKindOf));
    std::shared_ptr<dao::Database> db;
    std::shared_ptr<dao::Recordset> first;
    std::shared_ptr<dao::Recordset> rows;
    retryingLocks(retries, [&] {
        db = workspace.OpenDatabase(path);
        first = db->OpenRecordset(CodeBlockSources::parameters(1));
        rows = db->OpenRecordset(CodeBlockSources::editor());
    });
    for (int i = 1; i <= count; ++i) {
        rows->AddNew();
        rows->setCollect(CodeBlocksTable::description(),
                         Variant(QStringLiteral("%1 %2").arg(tag).arg(i)));
        rows->setCollect(CodeBlocksTable::env(), Variant(std::int16_t(1)));
        retryingLocks(retries, [&] { rows->Update(); });
        // The other writer may have saved row 1 since it was read here: read it again and
        // write it anew, as the user would after the engine's refusal.
        for (;;) {
            first->setCollect(CodeBlocksTable::moduleName(), Variant(tag));
            try {
                retryingLocks(retries, [&] { first->Update(); });
                break;
            } catch (const PlatformError &error) {
                if (error.number() != 3197)
                    throw;
                first->CancelUpdate();
                first->rereadCurrent();
                ++retries;
            }
        }
    }
    std::printf("added %d retries %d\n", count, retries);
    return 0;
}

int import(const QString &path, int count, const QString &tag, bool hold)
{
    std::vector<CodeBlock> blocks(std::size_t(count), CodeBlock{});
    for (int i = 0; i < count; ++i)
        blocks[std::size_t(i)].description = QStringLiteral("%1 %2").arg(tag).arg(i + 1);
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(path);
    dao::Transaction transaction(*db);
    CodeBlockRows::appendBlocks(*db, blocks);
    if (hold) {
        std::printf("written\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    transaction.commit();
    std::printf("imported %d\n", count);
    return 0;
}

int save(const QString &name, int count, const QString &tag)
{
    dao::DataControlModel model;
    dao::BoundField description(CodeBlocksTable::description());
    model.bind(description);
    model.setDatabaseName(name);
    model.setRecordSource(CodeBlockSources::parameters(1));
    int conflicts = 0;
    int retries = 0;
    retryingLocks(retries, [&] { model.refresh(); });
    for (int i = 1; i <= count; ++i) {
        model.updateControls(); // the row as it is now
        for (;;) {
            description.setText(description.text() + QStringLiteral("|%1 %2").arg(tag).arg(i));
            try {
                retryingLocks(retries, [&] { model.updateRecord(); });
                break;
            } catch (const PlatformError &error) {
                if (error.number() != 3197)
                    throw;
                ++conflicts;
                model.updateControls();
            }
        }
    }
    model.release();
    model.unbind(description);
    std::printf("saved %d conflicts %d\n", count, conflicts);
    return 0;
}

int fill(const QString &name, std::int32_t id, int count, const QString &tag)
{
    const auto db = dao::DBEngine::Workspaces(0).OpenDatabase(name);
    for (int i = 1; i <= count; ++i) {
        const QString value = QStringLiteral("%1 %2").arg(tag).arg(i);
        CodeBlockRows::RememberedValues values;
        values[0] = CodeBlock::Text(value);
        values[CodeBlock::ParameterCount] = CodeBlock::Text(value);
        CodeBlockRows::rememberValues(*db, id, values);
    }
    std::printf("filled %d\n", count);
    return 0;
}

int read(const QString &path)
{
    const auto rs = dao::DBEngine::Workspaces(0).OpenDatabase(path)->OpenRecordset(
        CodeBlockSources::insertCodeList());
    int read = 0;
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->Eof()) {
            rs->Collect(CodeBlocksTable::description());
            ++read;
            rs->MoveNext();
        }
    }
    std::printf("read %d\n", read);
    return 0;
}

int create(const QString &folder, int killAt, bool hold)
{
    int step = 0;
    createStarterLibrary(folder, [&](const QString &building) {
        if (++step == killAt) {
            std::printf("%s while building %s\n", hold ? "holding" : "killed",
                        qPrintable(building));
            std::fflush(stdout);
            if (!hold)
                std::raise(SIGKILL);
            for (;;)
                ::pause();
        }
    });
    std::printf("created after %d steps\n", step);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() >= 4 && args[0] == QLatin1String("add"))
            return add(args[1], args[2].toInt(), args[3],
                       args.size() > 4 && args[4] == QLatin1String("network"));
        if (args.size() >= 4 && args[0] == QLatin1String("import"))
            return import(args[1], args[2].toInt(), args[3],
                          args.size() > 4 && args[4] == QLatin1String("hold"));
        if (args.size() == 4 && args[0] == QLatin1String("save"))
            return save(args[1], args[2].toInt(), args[3]);
        if (args.size() == 5 && args[0] == QLatin1String("fill"))
            return fill(args[1], args[2].toInt(), args[3].toInt(), args[4]);
        if (args.size() == 2 && args[0] == QLatin1String("read"))
            return read(args[1]);
        if (args.size() >= 3 && args[0] == QLatin1String("create"))
            return create(args[1], args[2].toInt(),
                          args.size() > 3 && args[3] == QLatin1String("hold"));
    } catch (const PlatformError &error) {
        std::printf("error %d: %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
    std::fputs("usage: tw_library_worker add|import|save|fill|read|create ...\n", stderr);
    return 2;
}
