#include "dialogs/frmOptions.h"
#include "addin/AddinServices.h"
#include "addin/MenuItemCode.h"
#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "main/AddinForms.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormTestServices.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/dialogs/Label.h"
#include "platform/profile/SettingsStore.h"
#include "support/BackendLibrary.h"
#include "support/DatabaseFixtures.h"
#include "support/ModalDriver.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

using Shown = ScriptedMessageBox::Shown;
const QString kOptions = QStringLiteral("frmOptions");
const QString kPicker = QStringLiteral("frmGetPath");
const QString kTitle = QStringLiteral("Tarrowind Snipvault");
const Shown kPathNotValid{QStringLiteral("Path not valid. Cannot find twsnip32.mdb"), 48, kTitle};
const Shown kAsk{
    QStringLiteral(
        "Specified path does not contain twsnip32.mdb. Do you want to select a new path?"),
    36, kTitle};
const Shown kNotValid{
    QStringLiteral("Settings not valid. Addin functionalities will not be available"), 48, kTitle};

QString label(QWidget &w)
{
    return ModalDriver::find<Label>(w, QStringLiteral("lblDbPath"))->caption();
}

// The process works in a library folder on the one drive, so that the picker opens there.
class frmOptionsTest : public ::testing::Test
{
protected:
    frmOptionsTest()
    {
        createLibraryFile(DatabaseLocation::databasePath(library));
        QDir().mkpath(elsewhere);
        fake.drives.list = {{QStringLiteral("/"), QString()}};
        fake.drives.current = QDir::cleanPath(library);
    }

    QString stored() const
    {
        return SettingsStore::read(DatabaseLocation::application(), DatabaseLocation::section(),
                                   QStringLiteral("DBPATH"), QStringLiteral("<none>"));
    }
    void showOptions()
    {
        forms.get<frmOptions>().Display(snip);
        forms.release<frmOptions>();
    }
    // Browse, then Ok or Cancel in the picker.
    void browse(int pickerButton)
    {
        driver.on(kOptions, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnBrowse")); });
        driver.on(kPicker, [pickerButton](QWidget &w) {
            ModalDriver::click(w, QStringLiteral("btnComm(%1)").arg(pickerButton));
        });
    }

    TestEnvironment env;
    const QString library = env.root() + QStringLiteral("/library/");
    const QString elsewhere = env.root() + QStringLiteral("/elsewhere/");
    FormTestServices fake;
    FormInstances forms{fake.services()};
    AddinForms dialogs{forms};
    HelpFile helpFile;
    AddinServices services{fake.messages, dialogs, QString(), helpFile};
    std::shared_ptr<twSnip> snip = std::make_shared<twSnip>(services);
    ModalDriver driver;
};

TEST_F(frmOptionsTest, LayoutAndTheFolderNeverSet)
{
    driver.on(kOptions, [](QWidget &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Options"));
        EXPECT_EQ(ModalDriver::find<QGroupBox>(w, QStringLiteral("Frame1"))->title(),
                  QStringLiteral("Database path"));
        EXPECT_EQ(label(w), QStringLiteral("N/A"));
        auto &window = static_cast<FormWindow &>(w);
        EXPECT_EQ(window.helpContextId(), 1044);
        EXPECT_EQ(window.defaultButton()->text(), QStringLiteral("&Ok"));
        EXPECT_EQ(window.cancelButton()->text(), QStringLiteral("&Cancel"));
        QStringList order;
        for (QWidget *control : window.tabSequence())
            order << control->objectName();
        EXPECT_EQ(order, (QStringList{QStringLiteral("btnComm(1)"), QStringLiteral("btnComm(0)"),
                                      QStringLiteral("btnBrowse"), QStringLiteral("txtDbPath")}));
        EXPECT_EQ(ModalDriver::find<QLineEdit>(w, QStringLiteral("txtDbPath"))->text(), QString());
        ModalDriver::pressKey(w, Qt::Key_Escape);
    });
    showOptions();
    EXPECT_EQ(stored(), QStringLiteral("<none>"));
    EXPECT_TRUE(fake.messages.shown().empty());
}

TEST_F(frmOptionsTest, BrowseCancelledWithoutAFolderFindsNoDatabase)
{
    browse(1); // the picker gives back a lone separator
    driver.on(kOptions, [](QWidget &w) {
        EXPECT_EQ(label(w), QStringLiteral("N/A"));
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
    });
    showOptions();
    EXPECT_EQ(fake.messages.shown(), std::vector<Shown>{kPathNotValid});
}

TEST_F(frmOptionsTest, CancelDiscardsAFolderChosenWithBrowse)
{
    browse(0);
    driver.on(kOptions, [this](QWidget &w) {
        EXPECT_EQ(label(w), library);
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
    });
    showOptions();
    EXPECT_EQ(stored(), QStringLiteral("<none>"));
    EXPECT_FALSE(snip->InitOk()) << "LoadSettings ran";
    EXPECT_TRUE(fake.messages.shown().empty());
}

TEST_F(frmOptionsTest, OkStoresTheFolderAndReloadsTheSettings)
{
    browse(0);
    driver.on(kOptions, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(0)")); });
    showOptions();
    EXPECT_EQ(stored(), library);
    EXPECT_TRUE(snip->InitOk());
    EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")), Variant(library));
    EXPECT_TRUE(fake.messages.shown().empty());
}

TEST_F(frmOptionsTest, BrowseCancelledWithAValidFolderChangesNothing)
{
    SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                         DatabaseLocation::writeKey(), library);
    fake.drives.current = QDir::cleanPath(elsewhere);
    browse(1);
    driver.on(kOptions, [this](QWidget &w) {
        EXPECT_EQ(label(w), library);
        ModalDriver::closeBox(w);
    });
    showOptions();
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_EQ(stored(), library);
}

TEST_F(frmOptionsTest, AFolderWithoutTheFileIsRefused)
{
    fake.drives.current = QDir::cleanPath(elsewhere);
    browse(0);
    driver.on(kOptions, [](QWidget &w) {
        EXPECT_EQ(label(w), QStringLiteral("N/A"));
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    fake.messages.answer(MsgAnswer::Ok).answer(MsgAnswer::No);
    showOptions();
    // Ok stores "N/A" as it stands; the reload then reports it.
    EXPECT_EQ(fake.messages.shown(), (std::vector<Shown>{kPathNotValid, kAsk, kNotValid}));
    EXPECT_EQ(stored(), QStringLiteral("N/A"));
}

TEST_F(frmOptionsTest, TheCloseBoxOfAFreshInstanceActsLikeCancel)
{
    browse(0);
    driver.on(kOptions, [](QWidget &w) { ModalDriver::closeBox(w); });
    showOptions();
    EXPECT_EQ(stored(), QStringLiteral("<none>"));
    EXPECT_FALSE(snip->InitOk());
}

// An instance that the location check showed before keeps its last Ok: its close box then makes
// the connect object reload the settings again, without writing anything.
TEST_F(frmOptionsTest, TheCloseBoxOfAReusedInstanceRepeatsItsLastOk)
{
    browse(0);
    driver.on(kOptions, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(0)")); });
    frmOptions &options = forms.get<frmOptions>();
    options.Display(snip);
    ASSERT_EQ(snip->GetSetting(QStringLiteral("db path")), Variant(library));

    const QString other = env.root() + QStringLiteral("/other/");
    createLibraryFile(DatabaseLocation::databasePath(other));
    SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                         DatabaseLocation::writeKey(), other);
    driver.on(kOptions, [](QWidget &w) { ModalDriver::closeBox(w); });
    options.Display(snip);
    EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")), Variant(other));
    EXPECT_EQ(stored(), other);
    EXPECT_TRUE(fake.messages.shown().empty());
    forms.release<frmOptions>();
}

// Ok with no folder makes the reload ask for one; Yes shows the same, still loaded instance
// again, without a new load, and the check comes back to ask once more after Cancel.
TEST_F(frmOptionsTest, TheLocationCheckReentersTheLoadedInstance)
{
    fake.messages.answer(MsgAnswer::Yes).answer(MsgAnswer::No);
    driver.on(kOptions, [](QWidget &w) { ModalDriver::click(w, QStringLiteral("btnComm(0)")); });
    driver.on(kOptions, [](QWidget &w) {
        EXPECT_EQ(label(w), QStringLiteral("N/A"));
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
    });
    dialogs.display(MenuItemCode::Options, snip);
    dialogs.destroy(MenuItemCode::Options);
    EXPECT_EQ(fake.messages.shown(), (std::vector<Shown>{kAsk, kAsk, kNotValid}));
    EXPECT_EQ(stored(), QStringLiteral("N/A"));
    EXPECT_FALSE(snip->InitOk());
    EXPECT_FALSE(forms.exists<frmOptions>());
}

// Types into the box for a place typed in full, as the user does.
void typePlace(QWidget &w, const QString &place)
{
    ModalDriver::find<QLineEdit>(w, QStringLiteral("txtDbPath"))->setFocus();
    ModalDriver::typeText(w, place);
}

// Ok with a place that fails its check says why and keeps the dialog open on the old place;
// Cancel then leaves the settings as they were.
void okRefusedThenCancel(ModalDriver &driver, const QString &typed)
{
    driver.on(kOptions, [typed](QWidget &w) {
        typePlace(w, typed);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(label(w), QStringLiteral("N/A"));
        ModalDriver::click(w, QStringLiteral("btnComm(1)"));
    });
}

// A place typed into the box, on either backend: a folder, which gets its trailing separator as
// Browse gives it, or a team library's URI, kept as typed; each is checked before it is kept.
class TypedPlace : public frmOptionsTest, public testing::WithParamInterface<Backend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(typedLibrary.isReady());
        typedLibrary.createBlocks();
    }

    BackendLibrary typedLibrary{GetParam(), env};
};

INSTANTIATE_TEST_SUITE_P(Backends, TypedPlace, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendCaseName());

TEST_P(TypedPlace, OkChecksTheTypedPlaceAndKeepsIt)
{
    QString typed = typedLibrary.setting();
    if (GetParam() == Backend::Sqlite)
        typed.chop(1);
    driver.on(kOptions, [typed](QWidget &w) {
        typePlace(w, typed);
        ModalDriver::click(w, QStringLiteral("btnComm(0)"));
    });
    showOptions();
    EXPECT_TRUE(fake.messages.shown().empty());
    EXPECT_EQ(stored(), typedLibrary.setting());
    EXPECT_TRUE(snip->InitOk());
    EXPECT_EQ(snip->GetSetting(QStringLiteral("db path")), Variant(typedLibrary.setting()));
}

TEST_P(TypedPlace, APlaceWithoutALibraryIsRefusedAndTheOldOneKept)
{
    QString typed = elsewhere;
    QString reason = QStringLiteral("Cannot find twsnip32.mdb");
    if (GetParam() == Backend::Postgres) {
        const PostgresServer &server = typedLibrary.postgres().server();
        typed = QStringLiteral("postgresql:///no_such_library?host=%1&port=%2&user=%3")
                    .arg(server.socketDir)
                    .arg(server.port)
                    .arg(server.role);
        reason = QStringLiteral("Could not find the database '%1' on the PostgreSQL server at the "
                                "socket folder %2 (port %3): database \"no_such_library\" does "
                                "not exist.")
                     .arg(typed, server.socketDir)
                     .arg(server.port);
    }
    okRefusedThenCancel(driver, typed);
    showOptions();
    EXPECT_EQ(fake.messages.shown(),
              (std::vector<Shown>{{QStringLiteral("Path not valid. ") + reason, 48, kTitle}}));
    EXPECT_EQ(stored(), QStringLiteral("<none>"));
}

// A password is refused before any connection and never reaches the settings or the message.
TEST_F(frmOptionsTest, AUriWithAPasswordIsRefused)
{
    okRefusedThenCancel(driver, QStringLiteral("postgresql://someone:s3cret@127.0.0.1:1/library"));
    showOptions();
    EXPECT_EQ(
        fake.messages.shown(),
        (std::vector<Shown>{
            {QStringLiteral(
                 "Path not valid. The PostgreSQL connection URI 'postgresql://someone:***@"
                 "127.0.0.1:1/library' carries a password; a password does not belong in a "
                 "database name, where it would be stored and shown. Put it in ~/.pgpass (or the "
                 "file that PGPASSFILE names) or in a service file (pg_service.conf, used with "
                 "?service=NAME), or use peer, certificate or GSSAPI authentication."),
             48, kTitle}}));
    EXPECT_EQ(stored(), QStringLiteral("<none>"));
}

} // namespace
} // namespace tw::test
