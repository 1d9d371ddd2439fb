#include "addin/twSnip.h"

#include "addin/AddinDialogs.h"
#include "addin/AddinServices.h"
#include "addin/CAddinMenuInterface.h"
#include "addin/MenuItemCode.h"
#include "data/DatabaseLocation.h"
#include "data/LibraryServer.h"
#include "data/QIexChange.h"
#include "lib/ClearCollection.h"
#include "lib/FileExists.h"
#include "lib/NullDefault.h"
#include "platform/automation/Collection.h"
#include "platform/database/DBEngine.h"
#include "platform/dialogs/HelpFile.h"
#include "platform/profile/SettingsStore.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/DataFilePath.h"

namespace tw {

std::shared_ptr<vbide::Application> gVBInst;

twSnip::twSnip(AddinServices &services) : m_services(services), m_ex(std::make_shared<QIexChange>())
{}

twSnip::~twSnip()
{
    m_ex.reset();
    if (colSettings)
        ignoringErrors([this] { ClearCollection(*colSettings); });
    colSettings.reset();
    rDatabase.reset();
}

QString twSnip::helpFilePath(const QString &programFolder)
{
    return dataFilePath(programFolder, QStringLiteral("twsnip.hlp"));
}

Collection &twSnip::settings()
{
    if (!colSettings)
        colSettings = std::make_unique<Collection>();
    return *colSettings;
}

void twSnip::ConnectAddIn(const std::shared_ptr<vbide::Application> &VBInst)
{
    ignoringErrors([&] { m_services.helpFile.setPath(helpFilePath(m_services.programFolder)); });

    // A failing step is reported once with the error's own text and ends the attempt: retrying a
    // step that keeps failing would only repeat the message.
    try {
        LoadSettings();
        if (!m_initOk)
            return;
        if (!fwInit_data()) {
            m_services.messages.show(QStringLiteral("Cannot initialize ") + productTitle(),
                                     MsgStyle::Critical, productTitle());
            return;
        }
        gVBInst = VBInst;
        connectMenu(VBInst);
        bConnected = true;
    } catch (...) {
        const PlatformError error = caughtError();
        qCWarning(lcAddin) << "connection failed:" << error.number() << error.description();
        m_services.messages.show(error.description(), MsgStyle::OkOnly);
    }
}

void twSnip::connectMenu(const std::shared_ptr<vbide::Application> &VBInst)
{
    if (!VBInst)
        throw PlatformError(Err::ObjectNotSet);
    rAddInItems = VBInst->AddInMenu()->GetMenuItems();
    rSubMenu = rAddInItems->AddMenu(productTitle());
    const auto lines = rSubMenu->GetMenuItems();
    for (std::int16_t n = 1; n <= MenuItemCode::Count; ++n) {
        const std::size_t i = std::size_t(n - 1);
        rMenuLines[i] = lines->Add(MenuItemCode::caption(n));
        if (!rHandlers[i])
            rHandlers[i] = std::make_shared<CAddinMenuInterface>(m_services);
        rHandlers[i]->Init(n, shared_from_this());
        nCookies[i] = rMenuLines[i]->ConnectEvents(rHandlers[i]);
        bLineConnected[i] = true;
    }
}

bool twSnip::installed() const
{
    return bConnected || rAddInItems;
}

void twSnip::DisconnectAddIn(std::int16_t /*Mode*/)
{
    ignoringErrors([this] { fwClose_data(); });
    // A connection that failed half-way leaves lines and handlers behind: they are taken down as
    // well, or the handlers would keep this object alive.
    if (!installed())
        return;
    for (std::size_t i = 0; i < rMenuLines.size(); ++i) {
        // Any number is a valid cookie, 0 included: the flag says whether the line is connected.
        if (rMenuLines[i] && bLineConnected[i])
            rMenuLines[i]->DisconnectEvents(nCookies[i]);
        rHandlers[i].reset();
        rMenuLines[i].reset();
        nCookies[i] = 0;
        bLineConnected[i] = false;
    }
    bConnected = false;
    if (rAddInItems && rSubMenu)
        rAddInItems->Remove(rSubMenu);
    rSubMenu.reset();
    rAddInItems.reset();
}

void twSnip::LoadSettings()
{
    ClearCollection(settings());
    const QString folder =
        SettingsStore::read(DatabaseLocation::application(), DatabaseLocation::section(),
                            DatabaseLocation::readKey(), DatabaseLocation::notAvailable());
    settings().add(folder, DatabaseLocation::settingsItem());
    m_initOk = CheckDbPath();
    if (!m_initOk) {
        m_services.messages.show(
            QStringLiteral("Settings not valid. Addin functionalities will not be available"),
            MsgStyle::Exclamation, productTitle());
        return;
    }
    followDbPath();
}

// The open database follows the folder: once the Options dialog has changed it, the Insert Code
// list must come from the file that the parameters dialog then opens, or a chosen id would find
// no row there (3021) or another block's row. Before the connection opens it, and after the
// disconnection closed it, there is nothing to follow.
void twSnip::followDbPath()
{
    if (!rDatabase || !rDatabase->isOpen())
        return;
    const QString path =
        DatabaseLocation::databasePath(GetSetting(DatabaseLocation::settingsItem()).joinText());
    if (path == rDatabase->Name())
        return;
    qCInfo(lcAddin) << "the database folder changed; opening" << path;
    fwClose_data();
    rDatabase.reset();
    // On Abort or Ignore Db stays empty: the dialogs that need it say so, none reads the old file.
    fwInit_data();
}

Variant twSnip::GetSetting(const QString &vsSett)
{
    try {
        return settings().item(vsSett);
    } catch (const PlatformError &error) {
        // The collection's own error says nothing of the key; a caller on the bus needs it.
        if (error.number() != Err::InvalidCall)
            throw;
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("%1: there is no setting '%2'")
                                .arg(PlatformError::standardDescription(Err::InvalidCall), vsSett));
    }
}

// What is wrong with the library's place, in the first sentence of the location prompt: a folder
// without the database file, or a server that cannot be reached or refuses the connection (the
// engine's own words name the server and its reason).
std::optional<QString> twSnip::locationProblem(const QString &setting)
{
    if (!DatabaseLocation::isServer(setting)) {
        if (FileExists(DatabaseLocation::databasePath(setting)))
            return std::nullopt;
        return QString(QStringLiteral("Specified path does not contain ") +
                       DatabaseLocation::fileName() + u'.');
    }
    return libraryServerProblem(setting);
}

bool twSnip::CheckDbPath()
{
    for (;;) {
        const QString folder =
            NullDefault(settings().item(DatabaseLocation::settingsItem()), QString()).toText();
        const std::optional<QString> problem = locationProblem(folder);
        if (!problem)
            return true;
        const int answer = m_services.messages.show(
            *problem + QStringLiteral(" Do you want to select a new path?"),
            MsgStyle::Question + MsgStyle::YesNo, productTitle());
        if (answer != MsgAnswer::Yes)
            return false;
        m_services.dialogs.display(MenuItemCode::Options, shared_from_this());
    }
}

bool twSnip::fwInit_data()
{
    const ErrorPrompt prompt(m_services.messages, QStringLiteral("fwInit_data"),
                             QStringLiteral("twSnip"));
    return prompt.attempt([this] {
        const QString path =
            DatabaseLocation::databasePath(GetSetting(DatabaseLocation::settingsItem()).joinText());
        rDatabase = dao::DBEngine().Workspaces(0).OpenDatabase(path);
    });
}

void twSnip::fwClose_data()
{
    if (rDatabase)
        rDatabase->Close();
}

} // namespace tw
