#pragma once

#include "addin/MenuItemCode.h"
#include "platform/automation/Dispatch.h"
#include "platform/ide/VbIde.h"
#include "platform/runtime/Variant.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace tw {

namespace dao {
class Database;
}
class Collection;
class CAddinMenuInterface;
class QIexChange;
struct AddinServices;

// The IDE's application object, set at connection; the parameters dialog and the insertion reach
// the IDE through it. Nothing clears it.
extern std::shared_ptr<vbide::Application> gVBInst;

// The connect class (ProgID "twSnipvault32.twSnip"): the state of one connection to the IDE. The
// settings, the open code block database, the submenu with a line per menu item and their handlers.
// Create it with std::make_shared: the handlers and dialogs hold counted references to it.
class twSnip : public DispatchObject, public std::enable_shared_from_this<twSnip>
{
public:
    explicit twSnip(AddinServices &services);
    ~twSnip() override;

    QStringList memberNames() const override;
    std::vector<MemberInfo> memberInfo() const override;
    QString interfaceName() const override { return QStringLiteral("twSnipvault32.twSnip"); }
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override;

    // Members of the automation interface, in its order.
    std::shared_ptr<QIexChange> Ex() const { return m_ex; }
    void setEx(std::shared_ptr<QIexChange> ex) { m_ex = std::move(ex); }
    void ConnectAddIn(const std::shared_ptr<vbide::Application> &VBInst);
    void DisconnectAddIn(std::int16_t Mode);
    // Reloads the database folder from the settings store and checks it; sets InitOk. An open
    // database is opened again on the file of a changed folder.
    void LoadSettings();
    // The setting stored under `vsSett` ("db path"); error 5 naming the key for any other.
    Variant GetSetting(const QString &vsSett);
    bool InitOk() const { return m_initOk; }
    // The open code block database, or nothing when the connection did not open it.
    std::shared_ptr<dao::Database> Db() const { return rDatabase; }

    AddinServices &services() const { return m_services; }

    // The help file "twsnip.hlp" for a program in `programFolder`: beside the program (the
    // separator always added) when it lies there, else in the installed data folder.
    static QString helpFilePath(const QString &programFolder);

private:
    bool fwInit_data();
    void fwClose_data();
    void followDbPath();
    bool CheckDbPath();
    static std::optional<QString> locationProblem(const QString &setting);
    Collection &settings();
    void connectMenu(const std::shared_ptr<vbide::Application> &VBInst);
    bool installed() const;

    // One line, cookie and handler per item code, at index code - 1.
    static constexpr std::size_t kMenuLines = std::size_t(MenuItemCode::Count);

    AddinServices &m_services;

    std::shared_ptr<QIexChange> m_ex;
    std::shared_ptr<vbide::MenuItems> rAddInItems;
    std::shared_ptr<vbide::SubMenu> rSubMenu;
    std::array<std::shared_ptr<vbide::MenuLine>, kMenuLines> rMenuLines;
    std::array<std::int32_t, kMenuLines> nCookies{};
    std::array<bool, kMenuLines> bLineConnected{};
    std::unique_ptr<Collection> colSettings;
    std::array<std::shared_ptr<CAddinMenuInterface>, kMenuLines> rHandlers;
    bool m_initOk = false;
    bool bConnected = false;
    std::shared_ptr<dao::Database> rDatabase;
};

} // namespace tw
