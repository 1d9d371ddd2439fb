#pragma once

#include "platform/ide/VbIde.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tw::test {

// An IDE stand-in for tests: it does nothing real but keeps its menus and components in memory,
// records every operation in `log` and raises an error from any operation named in `failing`.
class RecordingHost
{
public:
    struct Line;
    struct Items;

    RecordingHost();

    std::shared_ptr<vbide::Application> application() const { return m_application; }

    QStringList log;
    // Operations that raise error 5, by name: "AddInMenu", "AddMenu", "Add", "Add:<caption>",
    // "ConnectEvents", "DisconnectEvents", "Remove", "ActiveProject", "SetFocus",
    // "SelectedComponents", "InsertFile".
    std::set<QString> failing;

    // The captions of the Add-Ins menu: submenus as "Caption>" followed by their lines.
    QStringList addInMenu() const;
    // Clicks the line `caption` of the submenu `subMenu`: every connected handler's AfterClick.
    void click(const QString &subMenu, const QString &caption);
    // Handlers still connected to any line, removed lines included.
    int connectedHandlers() const;

    // Components of the active project; the first `selected` ones are the selection.
    struct ComponentState
    {
        QString name;
        QStringList insertedTexts; // the file's text at each InsertFile
    };
    std::vector<std::shared_ptr<ComponentState>> components;
    int selectedCount = 1;
    // The cookie of the next event connection; every connection gets its own, host-wide.
    std::int32_t nextCookie = 101;
    int focusCount = 0;

    void fail(const QString &operation) const;
    void record(const QString &entry) { log.append(entry); }

    std::shared_ptr<Items> addInItems() const { return m_addInItems; }
    // Every line ever added, removed ones included, so that orphaned connections show.
    std::vector<std::shared_ptr<Line>> allLines;

private:
    std::shared_ptr<Items> m_addInItems;
    std::shared_ptr<vbide::Application> m_application;
};

} // namespace tw::test
