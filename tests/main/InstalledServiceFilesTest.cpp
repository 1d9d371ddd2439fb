#include "main/ServerRegistration.h"
#include "platform/automation/dbus/ServiceFiles.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tw;

// The installed tree carries the session bus's service files (packaging/), so that an installed
// server is started without --regserver. They must be the files that registration would write
// for the installed program: the same classes, the same text.
TEST(InstalledServiceFiles, AreTheFilesRegistrationWritesForTheInstalledProgram)
{
    const QStringList packaged =
        QStringLiteral(TW_PACKAGED_BUS_NAMES).split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(packaged, ServerRegistration::creatableClasses());

    QFile templateFile(QStringLiteral(TW_SERVICE_TEMPLATE));
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly)) << TW_SERVICE_TEMPLATE;
    const QString text = QString::fromUtf8(templateFile.readAll());
    const QString program = QStringLiteral("/usr/bin/twsnipvault32");
    for (const QString &busName : packaged) {
        QString installed = text;
        installed.replace(QStringLiteral("@TW_BUS_NAME@"), busName)
            .replace(QStringLiteral("@TW_SERVER_PROGRAM@"), program);
        EXPECT_EQ(installed.toUtf8(),
                  ServiceFiles::serviceFileText(
                      busName, program, {QString::fromLatin1(ServerRegistration::kServerArgument)}))
            << busName.toStdString();
    }
}
