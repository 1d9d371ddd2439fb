#include "dialogs/frmOptions.h"

#include "addin/twSnip.h"
#include "data/DatabaseLocation.h"
#include "dialogs/frmGetPath.h"
#include "lib/CenterForm.h"
#include "lib/ClearCollection.h"
#include "lib/FileExists.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/Label.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/ErrorPrompt.h"

#include <QGroupBox>
#include <QPushButton>

namespace tw {

namespace {
constexpr int kHelpContext = 1044;
}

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

    const auto click = [this](int index) { btnComm_Click(index); };
    QPushButton *ok = window.addButton(QStringLiteral("btnComm"), 0, QStringLiteral("&Ok"),
                                       {4572, 72, 1128, 444}, click);
    QPushButton *cancel = window.addButton(QStringLiteral("btnComm"), 1, QStringLiteral("&Cancel"),
                                           {4572, 540, 1128, 444}, click);
    window.setDefaultButton(ok);
    window.setCancelButton(cancel);
    window.setTabSequence({cancel, ok, browse});
}

void frmOptions::Display(const std::shared_ptr<twSnip> &rtwSnip)
{
    ignoringErrors([this] { showModal(); });
    if (bOk)
        ignoringErrors([&] { rtwSnip->LoadSettings(); });
    ignoringErrors([this] { ClearCollection(settings()); });
    ignoringErrors([this] { unload(); });
}

Collection &frmOptions::settings()
{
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
    if (colSettings)
        ClearCollection(*colSettings);
    colSettings.reset();
}

void frmOptions::fwLoad_settings()
{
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
    SettingsStore::write(DatabaseLocation::application(), DatabaseLocation::section(),
                         DatabaseLocation::writeKey(), dbPath());
}

void frmOptions::btnBrowse_Click()
{
    const QString current = dbPath();
    const QString start = current == DatabaseLocation::notAvailable() ? QString() : current;
    const QString chosen = m_forms.get<frmGetPath>().getPath(start, true);
    if (FileExists(DatabaseLocation::databasePath(chosen))) {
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

void frmOptions::btnComm_Click(int Index)
{
    if (Index == 0) {
        fwSave_settings();
        bOk = true;
    } else {
        bOk = false;
    }
    hide();
}

} // namespace tw
