#include "platform/system/Qpro32.h"

#include "platform/system/PathSeparator.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace tw::qpro32 {

std::int32_t InCount(const QString &source, const QString &search)
{
    if (search.isEmpty())
        return 0;
    if (search.size() == 1) {
        // Branch-free counting into 16-bit sums, a stretch at a time, so that the compiler
        // turns it into vector code: tab expansion counts every text it is given.
        const char16_t wanted = search.front().unicode();
        const auto *data = reinterpret_cast<const char16_t *>(source.constData());
        const auto *const end = data + source.size();
        std::int32_t count = 0;
        while (data != end) {
            const auto *const stop = data + std::min<qsizetype>(end - data, 0xffff);
            std::uint16_t found = 0;
            for (; data != stop; ++data)
                found += *data == wanted ? 1 : 0;
            count += found;
        }
        return count;
    }
    std::int32_t count = 0;
    for (qsizetype at = source.indexOf(search); at >= 0;
         at = source.indexOf(search, at + search.size()))
        ++count;
    return count;
}

void ReplaceChar(QString &text, QChar from, QChar to)
{
    if (!text.contains(from))
        return;
    const char16_t wanted = from.unicode();
    const char16_t replacement = to.unicode();
    char16_t *const data = reinterpret_cast<char16_t *>(text.data()); // detaches once
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) // branch-free, so it runs as vector code
        data[i] = data[i] == wanted ? replacement : data[i];
}

QString GetVol(const QString &path)
{
    const QString where = path.isEmpty() ? QDir::currentPath() : path;
    QString root = QStorageInfo(where).rootPath();
    // Callers append the separator themselves, as they would to a drive letter.
    while (root.endsWith(kPathSeparator))
        root.chop(1);
    return root;
}

} // namespace tw::qpro32
