#pragma once

#include "FakeDialogs.h"
#include "addin/AddinServices.h"
#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/MessageBox.h"
#include "support/RecordingHost.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tw::test {

inline const QString kTitle = QStringLiteral("Tarrowind Snipvault");
inline const QString kAppTitle = QStringLiteral("Tarrowind Snipvault 32 for VB4");
inline const QString kAskNewPath = QStringLiteral(
    "Specified path does not contain twsnip32.mdb. Do you want to select a new path?");
inline const QString kSettingsNotValid =
    QStringLiteral("Settings not valid. Addin functionalities will not be available");

class AddinFixture : public testing::Test
{
protected:
    AddinFixture() : services{box, dialogs, QStringLiteral("/opt/twsnip"), helpFile} {}

    // A folder (with its trailing separator) holding a code block database.
    QString libraryFolder(const QString &name = QStringLiteral("lib"));
    void storeFolder(const QString &folder)
    {
        SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                             DatabaseLocation::writeKey(), folder);
    }
    std::shared_ptr<twSnip> connect()
    {
        auto snip = std::make_shared<twSnip>(services);
        snip->ConnectAddIn(host.application());
        return snip;
    }

    TestEnvironment env;
    ScriptedMessageBox box;
    FakeDialogs dialogs;
    HelpFile helpFile;
    AddinServices services;
    RecordingHost host;
};

} // namespace tw::test
