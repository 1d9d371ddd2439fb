// twsnip list: the Insert Code list, or the blocks of it that a search finds, best first.
#include "tools/twsnip/Commands.h"
#include "tools/twsnip/FuzzyMatch.h"
#include "tools/twsnip/SnipLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unordered_map>

namespace tw::snip {

namespace {

struct Listed
{
    CodeBlockEntry entry;
    std::optional<int> score;
};

Outcome print(const std::vector<Listed> &listed, bool json)
{
    if (json) {
        QJsonArray array;
        for (const Listed &item : listed) {
            QJsonObject object{{QStringLiteral("id"), item.entry.id},
                               {QStringLiteral("description"), item.entry.text}};
            if (item.score)
                object.insert(QStringLiteral("score"), *item.score);
            array.append(object);
        }
        return succeeded(QString::fromUtf8(QJsonDocument(array).toJson()));
    }
    QString out;
    out.reserve(qsizetype(listed.size()) * 40);
    for (const Listed &item : listed) {
        out += QString::number(item.entry.id);
        out += u'\t';
        out += item.entry.text;
        out += u'\n';
    }
    return succeeded(out);
}

} // namespace

Outcome listCommand(const Invocation &run)
{
    const std::optional<QString> search = run.line.value(QStringLiteral("--search"));
    if (search && search->trimmed().isEmpty())
        return {2, {}, QStringLiteral("twsnip: --search needs words\nSee 'twsnip help'.\n")};
    const bool json = run.line.has(QStringLiteral("--json"));
    return withLibrary(run, [&](SnipLibrary &library) {
        const std::vector<CodeBlockEntry> entries = library.listed();
        std::vector<Listed> listed;
        if (!search) {
            listed.reserve(entries.size());
            for (const CodeBlockEntry &entry : entries)
                listed.push_back({entry, std::nullopt});
            return print(listed, json);
        }
        // The list's blocks in its order, with their code for the search.
        std::unordered_map<std::int32_t, CodeBlock> byId;
        for (CodeBlock &block : library.allBlocks())
            byId.emplace(block.id, std::move(block));
        std::vector<CodeBlock> blocks;
        std::unordered_map<std::int32_t, const CodeBlockEntry *> entryOf;
        for (const CodeBlockEntry &entry : entries) {
            const auto it = byId.find(entry.id);
            if (it == byId.end())
                continue;
            blocks.push_back(it->second);
            entryOf.emplace(entry.id, &entry);
        }
        for (const RankedBlock &ranked : rankBlocks(blocks, *search))
            listed.push_back({*entryOf.at(ranked.id), ranked.score});
        if (listed.empty()) {
            // A script tells "nothing found" from a list by the status; --json still prints [].
            return failed(QStringLiteral("no code block of the list in %1 matches '%2'")
                              .arg(library.path(), *search),
                          json ? print(listed, json).out : QString());
        }
        return print(listed, json);
    });
}

} // namespace tw::snip
