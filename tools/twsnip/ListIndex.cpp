#include "tools/twsnip/ListIndex.h"

#include "data/CodeBlockRows.h"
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

void readPart(dao::Database &database, BlockIndex &index, CodeBlockRows::ListPart part)
{
    CodeBlockRows::forEachListedText(
        database, [&index](CodeBlockRows::ListedText &&text) { index.add(std::move(text)); }, part);
}

} // namespace

BlockIndex readListIndex(dao::Database &database, const QString &path)
{
    constexpr CodeBlockRows::ListPart kFirst{0, 2};
    constexpr CodeBlockRows::ListPart kSecond{1, 2};
    BlockIndex first;
    BlockIndex second;
    std::exception_ptr secondFailed;
    {
        // A connection is used on the thread that opened it only.
        const std::jthread reader([&second, &secondFailed, &path] {
            try {
                const std::shared_ptr<dao::Database> own = dao::DBEngine::Workspaces(0).OpenDatabase(path);
                readPart(*own, second, kSecond);
                own->Close();
            } catch (...) {
                secondFailed = std::current_exception();
            }
        });
        readPart(database, first, kFirst);
    }
    if (secondFailed) {
        // A server that takes no second connection (or a file that changed between the two
        // reads): the caller's connection reads that half too, and its error is the one raised.
        qCDebug(lcListIndex) << "the second reader of" << path << "failed; reading on one connection";
        second = BlockIndex();
        readPart(database, second, kSecond);
    }
    first.append(std::move(second));
    return first;
}

} // namespace tw::snip
