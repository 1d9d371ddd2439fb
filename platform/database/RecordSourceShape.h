#pragma once

#include <QString>
#include <QStringList>

namespace tw::dao {

// What a record source selects, as far as updating its rows needs to know: one table, and either
// all of its fields or a plain list of them. Anything else (joins, grouping, expressions,
// compound queries) still runs, but its rows cannot be written back.
struct RecordSourceShape
{
    bool singleTable = false;
    QString table; // as written, without brackets or quotes
    bool allFields = false;
    QStringList fields;   // the plain field list when not all fields
    bool ordered = false; // the source gives an order of its own

    static RecordSourceShape of(const QString &sql);
};

} // namespace tw::dao
