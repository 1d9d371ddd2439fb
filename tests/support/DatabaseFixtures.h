#pragma once

#include <QString>

namespace tw::test {

// Creates a starter code block library at `path`, whose file name must be the one the system
// looks for; the folder is created when missing.
void createLibraryFile(const QString &path);
// A user who has used the add-in before: a library in `folder` (created), the settings pointing
// at it and VB.INI listing the add-in, not loaded at start-up.
void prepareAddinUser(const QString &folder);

} // namespace tw::test

namespace tw::test {

// A library at `path` with the system's own table and index and `rows` listed blocks named
// "Block 1" ... "Block n", as a large user library.
void createLargeLibrary(const QString &path, int rows);

// The b-trees whose pages a damage can hit, and how: Index and Table get bytes that are no valid
// page; MisplacedTable gets a copy of another page of the table, as a write that landed on the
// wrong page leaves it (a well-formed page that lacks its own rows).
enum class DamagedPart { Index, Table, MisplacedTable };

// Overwrites one leaf page in the middle of the code block table or of its index, as a disk fault
// would, leaving the file's size and header as they were. Gives the page's number.
int damageOnePage(const QString &path, DamagedPart part);

} // namespace tw::test
