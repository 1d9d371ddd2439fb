#include "support/RecordingHost.h"

#include "platform/runtime/PlatformError.h"

#include <QFile>

namespace tw::test {

namespace {
using namespace vbide;
}

struct RecordingHost::Line final : MenuLine
{
    Line(RecordingHost &h, QString c) : host(h), caption(std::move(c)) {}
    QString Caption() const override { return caption; }
    std::int32_t ConnectEvents(std::shared_ptr<MenuEventSink> handler) override
    {
        host.fail(QStringLiteral("ConnectEvents"));
        const std::int32_t cookie = host.nextCookie++;
        handlers[cookie] = std::move(handler);
        host.record(QStringLiteral("ConnectEvents %1 -> %2").arg(caption).arg(cookie));
        return cookie;
    }
    void DisconnectEvents(std::int32_t cookie) override
    {
        host.fail(QStringLiteral("DisconnectEvents"));
        host.record(QStringLiteral("DisconnectEvents %1 %2").arg(caption).arg(cookie));
        if (handlers.erase(cookie) == 0)
            throw PlatformError(Err::InvalidCall);
    }

    RecordingHost &host;
    QString caption;
    std::map<std::int32_t, std::shared_ptr<MenuEventSink>> handlers;
};

struct RecordingHost::Items final : MenuItems
{
    explicit Items(RecordingHost &h) : host(h) {}

    struct Sub final : SubMenu
    {
        Sub(RecordingHost &h, QString c) : caption(std::move(c)), items(std::make_shared<Items>(h))
        {}
        QString Caption() const override { return caption; }
        std::shared_ptr<MenuItems> GetMenuItems() override { return items; }
        QString caption;
        std::shared_ptr<Items> items;
    };

    std::shared_ptr<SubMenu> AddMenu(const QString &caption) override
    {
        host.fail(QStringLiteral("AddMenu"));
        host.record(QStringLiteral("AddMenu ") + caption);
        auto sub = std::make_shared<Sub>(host, caption);
        entries.push_back(sub);
        return sub;
    }
    std::shared_ptr<MenuLine> Add(const QString &caption) override
    {
        host.fail(QStringLiteral("Add"));
        host.fail(QStringLiteral("Add:") + caption);
        host.record(QStringLiteral("Add ") + caption);
        auto line = std::make_shared<Line>(host, caption);
        entries.push_back(line);
        host.allLines.push_back(line);
        return line;
    }
    void Remove(const std::shared_ptr<MenuItem> &item) override
    {
        host.fail(QStringLiteral("Remove"));
        host.record(QStringLiteral("Remove ") +
                    (item ? item->Caption() : QStringLiteral("Nothing")));
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (*it == item) {
                entries.erase(it);
                return;
            }
        }
        throw PlatformError(Err::InvalidCall);
    }

    RecordingHost &host;
    std::vector<std::shared_ptr<MenuItem>> entries;
};

namespace {

struct HostMenu final : Menu
{
    explicit HostMenu(std::shared_ptr<MenuItems> i) : items(std::move(i)) {}
    std::shared_ptr<MenuItems> GetMenuItems() override { return items; }
    std::shared_ptr<MenuItems> items;
};

struct HostComponent final : Component
{
    HostComponent(RecordingHost &h, std::shared_ptr<RecordingHost::ComponentState> s)
        : host(h), state(std::move(s))
    {}
    void InsertFile(const QString &fileName) override
    {
        host.fail(QStringLiteral("InsertFile"));
        host.record(QStringLiteral("InsertFile ") + state->name);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError(Err::FileNotFound, QStringLiteral("File not found: ") + fileName);
        state->insertedTexts.append(QString::fromUtf8(file.readAll()));
    }
    RecordingHost &host;
    std::shared_ptr<RecordingHost::ComponentState> state;
};

struct HostSelection final : SelectedComponents
{
    explicit HostSelection(RecordingHost &h) : host(h) {}
    std::int32_t Count() const override
    {
        return std::min<std::int32_t>(host.selectedCount, std::int32_t(host.components.size()));
    }
    std::shared_ptr<Component> Item(std::int32_t index) override
    {
        if (index < 0 || index >= Count())
            throw PlatformError(Err::SubscriptOutOfRange);
        return std::make_shared<HostComponent>(host, host.components[std::size_t(index)]);
    }
    RecordingHost &host;
};

struct HostForm final : ActiveForm
{
    explicit HostForm(RecordingHost &h) : host(h) {}
    void SetFocus() override
    {
        host.fail(QStringLiteral("SetFocus"));
        host.record(QStringLiteral("SetFocus"));
        ++host.focusCount;
    }
    RecordingHost &host;
};

struct HostProject final : Project
{
    explicit HostProject(RecordingHost &h) : host(h) {}
    std::shared_ptr<ActiveForm> GetActiveForm() override
    {
        return std::make_shared<HostForm>(host);
    }
    std::shared_ptr<SelectedComponents> GetSelectedComponents() override
    {
        host.fail(QStringLiteral("SelectedComponents"));
        return std::make_shared<HostSelection>(host);
    }
    RecordingHost &host;
};

struct HostApplication final : Application
{
    HostApplication(RecordingHost &h, std::shared_ptr<MenuItems> items)
        : host(h), menu(std::make_shared<HostMenu>(std::move(items)))
    {}
    std::shared_ptr<Menu> AddInMenu() override
    {
        host.fail(QStringLiteral("AddInMenu"));
        return menu;
    }
    std::shared_ptr<Project> ActiveProject() override
    {
        host.fail(QStringLiteral("ActiveProject"));
        return std::make_shared<HostProject>(host);
    }
    RecordingHost &host;
    std::shared_ptr<Menu> menu;
};

} // namespace

RecordingHost::RecordingHost()
    : m_addInItems(std::make_shared<Items>(*this)),
      m_application(std::make_shared<HostApplication>(*this, m_addInItems))
{
    components.push_back(
        std::make_shared<ComponentState>(ComponentState{QStringLiteral("Module1"), {}}));
}

void RecordingHost::fail(const QString &operation) const
{
    if (failing.count(operation))
        throw PlatformError(Err::InvalidCall,
                            QStringLiteral("The IDE refused the operation %1").arg(operation));
}

QStringList RecordingHost::addInMenu() const
{
    QStringList captions;
    for (const auto &entry : m_addInItems->entries) {
        if (auto sub = std::dynamic_pointer_cast<Items::Sub>(entry)) {
            captions.append(sub->caption + QLatin1Char('>'));
            for (const auto &line : sub->items->entries)
                captions.append(line->Caption());
        } else {
            captions.append(entry->Caption());
        }
    }
    return captions;
}

void RecordingHost::click(const QString &subMenu, const QString &caption)
{
    for (const auto &entry : m_addInItems->entries) {
        auto sub = std::dynamic_pointer_cast<Items::Sub>(entry);
        if (!sub || sub->caption != subMenu)
            continue;
        for (const auto &item : sub->items->entries) {
            auto line = std::dynamic_pointer_cast<Line>(item);
            if (!line || line->caption != caption)
                continue;
            const auto handlers = line->handlers; // a click may disconnect
            for (const auto &[cookie, handler] : handlers)
                handler->AfterClick();
        }
    }
}

int RecordingHost::connectedHandlers() const
{
    int count = 0;
    for (const auto &line : allLines)
        count += int(line->handlers.size());
    return count;
}

} // namespace tw::test
