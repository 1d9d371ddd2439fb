#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// Stand-in for the vendor utility library qpro32: only the routines the system calls.
namespace tw::qpro32 {

// The number of non-overlapping occurrences of `search` in `source`; 0 for an empty search.
std::int32_t InCount(const QString &source, const QString &search);

// Replaces every `from` in `text` by `to`, in place.
void ReplaceChar(QString &text, QChar from, QChar to);

// The mount point of the file system that holds `path` (the current folder for an empty path),
// without a trailing separator: the root file system gives the empty string.
QString GetVol(const QString &path);

} // namespace tw::qpro32
