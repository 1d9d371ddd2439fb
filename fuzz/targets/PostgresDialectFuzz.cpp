// SQL as the system writes it, translated for PostgreSQL: the whole input, read as UTF-8.
//
// Invariants: the translation ends (whatever the quotes and comments left open) and is settled:
// translating it again changes nothing; text without quotes, brackets or the words it rewrites
// comes back as it was.

#include "FuzzCheck.h"

#include "platform/database/PostgresDialect.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

using namespace tw;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString sql =
        QString::fromUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString once = dao::PostgresDialect::translate(sql);
    const QString twice = dao::PostgresDialect::translate(once);
    fuzz::check(twice == once, "a translation translates to itself",
                QStringLiteral("\"%1\" -> \"%2\" -> \"%3\"")
                    .arg(fuzz::visible(sql), fuzz::visible(once), fuzz::visible(twice)));
    const bool plain = !sql.contains(QLatin1Char('[')) && !sql.contains(QLatin1Char('"')) &&
                       !sql.contains(QLatin1Char('`')) &&
                       !sql.contains(QLatin1String("integer"), Qt::CaseInsensitive) &&
                       !sql.contains(QLatin1String("boolean"), Qt::CaseInsensitive) &&
                       !sql.contains(QLatin1String("collate"), Qt::CaseInsensitive);
    if (plain)
        fuzz::check(
            once == sql, "plain text is kept as written",
            QStringLiteral("\"%1\" -> \"%2\"").arg(fuzz::visible(sql), fuzz::visible(once)));
    return 0;
}
