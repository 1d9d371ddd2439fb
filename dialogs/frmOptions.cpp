/*
 * Edits one setting, the library's place, through a collection that holds the working copy.
 * Form_Load reads the setting into the collection and shows it; Browse and the typed text each
 * replace the item and the label only after the new place has passed its check. Ok writes the item
 * to the settings store. Both buttons only hide the form, and Display then reloads the connect
 * object if bOk is set, clears the collection and unloads.
 */
#include "dialogs/frmOptions.h"

#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "data/LibraryServer.h"
#include "dialogs/frmGetPath.h"
#include "lib/CenterForm.h"
#include "lib/ClearCollection.h"
#include "lib/FileExists.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/Label.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/system/PathSeparator.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace tw {

namespace {
constexpr int kHelpContext = 1044;
}

// The form registry is kept as well as its services, because btnBrowse_Click gets and releases the
// folder picker through it.
frmOptions::frmOptions(FormInstances &forms)
    : Form(forms.services(), QStringLiteral("frmOptions")), m_forms(forms)
{}

void frmOptions::createControls(FormWindow &window)
{
    window.setWindowTitle(QStringLiteral("Options"));
    window.setClientSize({5775, 4335});

    auto *frame = window.add<QGroupBox>(QStringLiteral("Frame1"), {180, 180, 3936, 1956},
                                        QStringLiteral("Database path"));
    auto *label = window.addTo<Label>(frame, QStringLiteral("lblDbPath"), {108, 360, 3684, 840});
    label->setWordWrap(true);
    QPushButton *browse = window.addButton(
        QStringLiteral("btnBrowse"), QStringLiteral("&Browse"), {2412, 1512, 1452, 336},
        [this] { btnBrowse_Click(); }, frame);

    // A team library's URI has no folder to browse to: it is typed here, and Ok checks it.
    auto *typed =
        window.addTo<QLineEdit>(frame, QStringLiteral("txtDbPath"), {108, 1512, 2196, 336});
    typed->setPlaceholderText(QStringLiteral("postgresql://host/database"));

    const auto click = [this](int index) { btnComm_Click(index); };
    QPushButton *ok = window.addButton(QStringLiteral("btnComm"), 0, QStringLiteral("&Ok"),
                                       {4572, 72, 1128, 444}, click);
    QPushButton *cancel = window.addButton(QStringLiteral("btnComm"), 1, QStringLiteral("&Cancel"),
                                           {4572, 540, 1128, 444}, click);
    window.setDefaultButton(ok);
    window.setCancelButton(cancel);
    window.setTabSequence({cancel, ok, browse, typed});
}

void frmOptions::Display(const std::shared_ptr<twSnip> &rtwSnip)
{
    // Each step ignores its errors by itself, so a failed reload still lets the collection be
    // cleared and the form unloaded.
    ignoringErrors([this] { showModal(); });
    if (bOk)
        ignoringErrors([&] { rtwSnip->LoadSettings(); });
    // Leaves no item behind for the next load, which adds one under the same key.
    ignoringErrors([this] { ClearCollection(settings()); });
    ignoringErrors([this] { unload(); });
}

Collection &frmOptions::settings()
{
    // After Form_Terminate has dropped the collection, the next call makes an empty one, and
    // dbPath has no item to read until fwLoad_settings adds it.
    if (!colSettings)
        colSettings = std::make_unique<Collection>();
    return *colSettings;
}

QString frmOptions::dbPath()
{
    return settings().item(DatabaseLocation::settingsItem()).joinText();
}

void frmOptions::setLabel(const QString &text)
{
    window().findChild<Label *>(QStringLiteral("lblDbPath"))->setCaption(text);
}

void frmOptions::Form_Initialize()
{
    bActivated = false;
}

void frmOptions::Form_Load()
{
    CenterForm(*this);
    fwLoad_settings();
    fwShow_settings();
}

void frmOptions::Form_Activate()
{
    if (!bActivated) {
        bActivated = true;
        setFocus();
    }
}

void frmOptions::Form_Terminate()
{
    // Tests the pointer instead of calling settings(), which would create a collection just to
    // clear it.
    if (colSettings)
        ClearCollection(*colSettings);
    colSettings.reset();
}

void frmOptions::fwLoad_settings()
{
    // The notAvailable() text passed to the read can become the item; btnBrowse_Click tests for it
    // and then starts the picker without a folder.
    settings().add(SettingsStore::read(DatabaseLocation::application(), DatabaseLocation::section(),
                                       DatabaseLocation::readKey(),
                                       DatabaseLocation::notAvailable()),
                   DatabaseLocation::settingsItem());
}

void frmOptions::fwShow_settings()
{
    setLabel(dbPath());
    setHelpContextId(kHelpContext);
}

void frmOptions::fwSave_settings()
{
    // Saves the collection's item, not the text in the box, so takeTypedPlace must run first for a
    // typed place to be stored.
    SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                         DatabaseLocation::writeKey(), dbPath());
}

void frmOptions::btnBrowse_Click()
{
    const QString current = dbPath();
    // A server's URI is no folder to start from.
    const QString start =
        current == DatabaseLocation::notAvailable() || DatabaseLocation::isServer(current)
            ? QString()
            : current;
    // The separator is asked for because databasePath puts the file name directly after the
    // folder: with a file "x.db", "/data/" gives "/data/x.db" but "/data" would give "/datax.db".
    // Cancel returns the start path, which then goes through the same check.
    const QString chosen = m_forms.get<frmGetPath>().getPath(start, true);
    if (FileExists(DatabaseLocation::databasePath(chosen))) {
        // An unchanged path leaves the item alone. A new one replaces it by remove and then add,
        // so that the key holds one value.
        if (chosen != current) {
            settings().remove(DatabaseLocation::settingsItem());
            settings().add(chosen, DatabaseLocation::settingsItem());
            setLabel(chosen);
        }
    } else {
        services().messageBox.show(QStringLiteral("Path not valid. Cannot find ") +
                                       DatabaseLocation::fileName(),
                                   MsgStyle::Exclamation, productTitle());
    }
    m_forms.release<frmGetPath>();
}

QString frmOptions::typedText()
{
    return window().findChild<QLineEdit *>(QStringLiteral("txtDbPath"))->text();
}

// What is wrong with a place typed in full, checked as Browse checks a folder: a URI by
// connecting to its server, a folder by its database file.
std::optional<QString> frmOptions::placeProblem(const QString &place)
{
    if (!DatabaseLocation::isServer(place)) {
        if (FileExists(DatabaseLocation::databasePath(place)))
            return std::nullopt;
        return QString(QStringLiteral("Cannot find ") + DatabaseLocation::fileName());
    }
    return libraryServerProblem(place);
}

// Takes the place typed into the box, if any, in place of the shown one. A place that fails its
// check is said and not taken: the setting stays as it was, and the box keeps the text to be
// corrected. A URI is kept as typed; a folder gets its trailing separator, as Browse gives it.
bool frmOptions::takeTypedPlace()
{
    QString place = typedText();
    // An empty box means no change: Ok goes on to save the shown place without checking it again.
    if (place.isEmpty())
        return true;
    if (!DatabaseLocation::isServer(place) && !place.endsWith(kPathSeparator))
        place += kPathSeparator;
    if (const std::optional<QString> problem = placeProblem(place)) {
        services().messageBox.show(QStringLiteral("Path not valid. ") + *problem,
                                   MsgStyle::Exclamation, productTitle());
        return false;
    }
    // Compared after the separator was added, so typing "/srv/lib" while "/srv/lib/" is shown
    // counts as no change.
    if (place != dbPath()) {
        settings().remove(DatabaseLocation::settingsItem());
        settings().add(place, DatabaseLocation::settingsItem());
        setLabel(place);
    }
    // Once taken, the text is removed, so that another Ok finds nothing to take.
    window().findChild<QLineEdit *>(QStringLiteral("txtDbPath"))->clear();
    return true;
}

void frmOptions::btnComm_Click(int Index)
{
    if (Index == 0) {
        // Returning before hide() keeps the dialog open, with nothing written and bOk as it was.
        if (!takeTypedPlace())
            return;
        // The store must hold the new place before the form hides, because Display then calls
        // LoadSettings.
        fwSave_settings();
        bOk = true;
    } else {
        bOk = false;
    }
    hide();
}

} // namespace tw
