#include "support/DatabaseFixtures.h"

#include "data/StarterLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tw::test {

void createLibraryFile(const QString &path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    EXPECT_EQ(createStarterLibrary(info.absolutePath() + QLatin1Char('/')),
              info.absoluteFilePath());
}

} // namespace tw::test
