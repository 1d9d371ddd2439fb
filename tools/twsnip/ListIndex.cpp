/*
 * Reads the Insert Code list in two halves, on two connections and two threads, and can gather it
 * into one BlockIndex. The calling thread reads part 0 while a second thread reads part 1, and the
 * visitor is called from both at once, so it must keep what it gathers apart by part. When the
 * second connection cannot be opened, part 1 is read afterwards on the caller's connection.
 */
#include "tools/twsnip/ListIndex.h"

#include "platform/database/DBEngine.h"
#include "platform/database/Database.h"
#include "platform/database/Workspace.h"

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <thread>

namespace tw::snip {

namespace {

Q_LOGGING_CATEGORY(lcListIndex, "tw.twsnip.index")

using Visit = std::function<void(std::size_t part, CodeBlockRows::ListedText &&text)>;

void readPart(dao::Database &database, std::size_t part, const Visit &visit)
{
    CodeBlockRows::forEachListedText(
        database, [part, &visit](CodeBlockRows::ListedText &&text) { visit(part, std::move(text)); },
        {part, 2});
}

} // namespace

void forEachListedTextInTwo(dao::Database &database, const QString &path, const Visit &visit)
{
    std::exception_ptr secondFailed;
    // Both this and secondFailed are written on the second thread and read only after the block
    // below has joined it, so they need no lock.
    bool secondStarted = false;
    {
        // A connection is used on the thread that opened it only.
        const std::jthread reader([&] {
            try {
                const std::shared_ptr<dao::Database> own = dao::DBEngine::Workspaces(0).OpenDatabase(path);
                secondStarted = true;
                readPart(*own, 1, visit);
                own->Close();
            } catch (...) {
                secondFailed = std::current_exception();
            }
        });
        readPart(database, 0, visit);
    }
    if (!secondFailed)
        return;
    // By now the visitor may have had some of part 1, and reading it again would hand those rows
    // over twice.
    if (secondStarted)
        std::rethrow_exception(secondFailed); // the second half failed part-way: say why
    qCDebug(lcListIndex) << "no second connection to" << path << "- reading on one";
    readPart(database, 1, visit);
}

BlockIndex readListIndex(dao::Database &database, const QString &path)
{
    BlockIndex halves[2];
    forEachListedTextInTwo(database, path, [&halves](std::size_t part, CodeBlockRows::ListedText &&text) {
        halves[part].add(std::move(text));
    });
    // Part 0 goes first, which keeps the list's order.
    halves[0].append(std::move(halves[1]));
    return std::move(halves[0]);
}

} // namespace tw::snip
