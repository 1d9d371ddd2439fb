#include "data/StarterLibrary.h"

#include "data/CodeBlockRows.h"
#include "data/CodeBlockSources.h"
#include "data/LibraryCreation.h"
#include "data/StarterBlocks.h"
#include "platform/database/Database.h"
#include "platform/database/Recordset.h"

namespace tw {

QString createStarterLibrary(const QString &location,
                             const std::function<void(const QString &building)> &checkpoint)
{
    const LibraryFiller starter = [](dao::Database &database,
                                     const std::function<void()> &reached) {
        const std::shared_ptr<dao::Recordset> rows =
            database.OpenRecordset(CodeBlockSources::editor());
        for (const CodeBlock &block : starterBlocks()) {
            CodeBlockRows::appendBlock(*rows, block);
            reached();
        }
        rows->Close();
    };
    return createLibrary(location, starter, checkpoint);
}

} // namespace tw
