#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/ide/VbIde.h"

#include <QStringList>

#include <memory>

namespace tw::host::test {

// What the fake add-ins did, shared by all their objects.
struct AddinJournal
{
    QStringList calls; // "ConnectAddIn", "DisconnectAddIn(0)", "released"
    int clicks = 0;
};

// A test double of an add-in's connect class: on ConnectAddIn it adds a submenu "Fake" with a
// line "Run" whose handler counts clicks; DisconnectAddIn takes them down again.
class FakeAddin final : public DispatchObject
{
public:
    struct Script
    {
        bool failConnect = false;    // raise error 5 after the menu is in place
        bool failDisconnect = false; // raise error 5 before taking the menu down
    };

    FakeAddin(std::shared_ptr<AddinJournal> journal, Script script);
    ~FakeAddin() override;

    QStringList memberNames() const override;
    Variant invoke(const QString &member, InvokeKind kind, std::vector<Variant> &args) override;

private:
    std::shared_ptr<AddinJournal> m_journal;
    Script m_script;
    std::shared_ptr<vbide::MenuItems> m_items;
    std::shared_ptr<vbide::SubMenu> m_subMenu;
    std::shared_ptr<vbide::MenuLine> m_line;
    std::int32_t m_cookie = 0;
};

} // namespace tw::host::test
