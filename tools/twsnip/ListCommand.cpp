// twsnip list: the Insert Code list, or the blocks of it that a search finds, best first.
#include "tools/twsnip/Commands.h"
#include "data/CodeBlockRows.h"
#include "tools/twsnip/FuzzyMatch.h"
#include "tools/twsnip/ListIndex.h"
#include "tools/twsnip/SnipLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iterator>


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
        std::vector<Listed> listed;
        if (!search) {
            const std::vector<CodeBlockEntry> entries = library.listed();
            listed.reserve(entries.size());
            for (const CodeBlockEntry &entry : entries)
                listed.push_back({entry, std::nullopt});
            return print(listed, json);
        }
        // Each block of the list scored as it is read, in two halves at once: only the blocks
        // found are kept, each half's in its order.
        const BlockSearch blockSearch(*search);
        std::vector<Listed> found[2];
        forEachListedTextInTwo(library.database(), library.path(),
                               [&](std::size_t part, CodeBlockRows::ListedText &&text) {
            const QStringView description = text.description ? QStringView(*text.description) : QStringView();
            const QStringView code = text.code ? QStringView(*text.code) : QStringView();
            if (const std::optional<int> score = blockSearch.score(description, code))
                found[part].push_back({{text.description.value_or(QString()), text.id}, score});
        });
        listed = std::move(found[0]);
        listed.insert(listed.end(), std::make_move_iterator(found[1].begin()),
                      std::make_move_iterator(found[1].end()));
        // Best first; equal scores keep the list's order.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const Listed &a, const Listed &b) { return *a.score > *b.score; });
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
