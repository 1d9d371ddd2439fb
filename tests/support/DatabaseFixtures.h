#pragma once

#include <QString>

namespace tw::test {

// Creates a starter code block library at `path`, whose file name must be the one the system
// looks for; the folder is created when missing.
void createLibraryFile(const QString &path);

} // namespace tw::test
