#include "lib/EntryExists.h"

#include <QFile>

#include <sys/stat.h>

namespace tw {

bool EntryExists(const QString &path) noexcept
{
    try {
        // A NUL would cut the name short and test another entry.
        if (path.isEmpty() || path.contains(QChar(0)))
            return false;
        struct stat info = {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace tw
