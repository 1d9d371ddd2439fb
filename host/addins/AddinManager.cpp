#include "host/addins/AddinManager.h"

#include "host/IdeTitle.h"
#include "host/addins/AddinFactory.h"
#include "host/addins/AddinList.h"
#include "host/ide/IdeApplication.h"
#include "host/ide/IdeMenuItems.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/MessageBox.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace tw::host {

namespace {

constexpr std::chrono::milliseconds kDropRetry(20);

QString errorText(const PlatformError &e)
{
    return QStringLiteral("Error %1 - %2").arg(e.number()).arg(e.description());
}

// Runs an add-in call; the error's text, or an empty string when it succeeded.
template <typename Call> QString failureOf(Call call)
{
    try {
        call();
    } catch (...) {
        return errorText(caughtError());
    }
    return {};
}

std::vector<std::shared_ptr<vbide::MenuItem>>
addedItems(const std::vector<std::shared_ptr<vbide::MenuItem>> &before,
           const std::vector<std::shared_ptr<vbide::MenuItem>> &after)
{
    std::vector<std::shared_ptr<vbide::MenuItem>> added;
    for (const auto &item : after) {
        if (std::find(before.begin(), before.end(), item) == before.end())
            added.push_back(item);
    }
    return added;
}

} // namespace

AddinManager::AddinManager(AddinFactory &factory, MessageBox &messages,
                           std::shared_ptr<IdeApplication> application)
    : m_factory(factory), m_messages(messages), m_application(std::move(application))
{
    m_factory.setEndedHandler([this] { dropEnded(); });
    m_factory.setUnansweredHandler([this](const QString &progId) {
        return m_messages.show(QStringLiteral("The add-in '%1' is not answering.\r\n"
                                              "Do you want to wait for it? Choose No to unload it.")
                                   .arg(progId),
                               MsgStyle::YesNo + MsgStyle::Question,
                               ideTitle()) == MsgAnswer::Yes;
    });
}

AddinManager::~AddinManager()
{
    m_factory.setEndedHandler(nullptr);
    m_factory.setUnansweredHandler(nullptr);
    unloadAll();
}

void AddinManager::dropEnded()
{
    // The click that met the add-in's end may still run (its error box's event loop brought us
    // here): the menu it was chosen from must outlive it, and the menu deletes its submenu only
    // once control is back in the loop that deleted it.
    if (m_application->commandRunning()) {
        if (!m_dropDeferred) {
            m_dropDeferred = true;
            QTimer::singleShot(kDropRetry, &m_deferred, [this] {
                m_dropDeferred = false;
                dropEnded();
            });
        }
        return;
    }
    for (auto it = m_loaded.begin(); it != m_loaded.end();) {
        if (m_factory.isRunning(*it->object)) {
            ++it;
            continue;
        }
        Loaded addin = std::move(*it);
        it = m_loaded.erase(it);
        const bool givenUp = m_factory.wasGivenUp(*addin.object);
        addin.object.reset();
        m_application->addInItems()->removeRemaining(addin.menuItems);
        report(givenUp ? QStringLiteral("The add-in '%1' stopped answering and was unloaded; load "
                                        "it again with the Add-In Manager.")
                             .arg(addin.progId)
                       : QStringLiteral("The add-in '%1' has ended unexpectedly and was unloaded; "
                                        "load it again with the Add-In Manager.")
                             .arg(addin.progId));
        it = m_loaded.begin(); // the message box ran the event loop
    }
}

void AddinManager::report(const QString &text) const
{
    m_messages.show(text, MsgStyle::Exclamation, ideTitle());
}

std::vector<AddinManager::Loaded>::iterator AddinManager::find(const QString &progId)
{
    return std::find_if(m_loaded.begin(), m_loaded.end(), [&](const Loaded &l) {
        return l.progId.compare(progId, Qt::CaseInsensitive) == 0;
    });
}

std::vector<AddinManager::State> AddinManager::states() const
{
    QString reason;
    std::vector<State> states;
    for (const AddinList::Entry &entry : AddinList::read(&reason))
        states.push_back({entry.progId, entry.loadAtStartup, isLoaded(entry.progId)});
    if (!reason.isEmpty())
        report(QStringLiteral("The list of add-ins could not be read from %1:\r\n%2")
                   .arg(AddinList::path(), reason));
    for (const Loaded &addin : m_loaded) {
        const bool listed = std::any_of(states.begin(), states.end(), [&](const State &s) {
            return s.progId.compare(addin.progId, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            states.push_back({addin.progId, false, true});
    }
    return states;
}

bool AddinManager::isLoaded(const QString &progId) const
{
    return std::any_of(m_loaded.begin(), m_loaded.end(), [&](const Loaded &l) {
        return l.progId.compare(progId, Qt::CaseInsensitive) == 0;
    });
}

QStringList AddinManager::loaded() const
{
    QStringList ids;
    for (const Loaded &addin : m_loaded)
        ids.append(addin.progId);
    return ids;
}

bool AddinManager::load(const QString &progId)
{
    if (isLoaded(progId))
        return true;
    Loaded addin{progId, nullptr, {}};
    QString failure = failureOf([&] { addin.object = m_factory.create(progId); });
    if (!failure.isEmpty()) {
        report(QStringLiteral("The add-in '%1' could not be loaded:\r\n%2").arg(progId, failure));
        return false;
    }

    const auto before = m_application->addInItems()->items();
    failure = failureOf([&] {
        addin.object->call(QStringLiteral("ConnectAddIn"), {Variant(ObjectRef(m_application))});
    });
    addin.menuItems = addedItems(before, m_application->addInItems()->items());
    if (!failure.isEmpty()) {
        report(
            QStringLiteral("The add-in '%1' could not be connected:\r\n%2").arg(progId, failure));
        // Undo what the add-in did before it failed; its own errors no longer matter.
        const QString ignored = failureOf(
            [&] { addin.object->call(QStringLiteral("DisconnectAddIn"), {std::int16_t(0)}); });
        if (!ignored.isEmpty())
            qCInfo(lcAddin) << "DisconnectAddIn after a failed connection:" << ignored;
        addin.object.reset();
        m_application->addInItems()->removeRemaining(addin.menuItems);
        return false;
    }
    m_loaded.push_back(std::move(addin));
    return true;
}

void AddinManager::disconnect(Loaded &addin)
{
    const QString failure = failureOf(
        [&] { addin.object->call(QStringLiteral("DisconnectAddIn"), {std::int16_t(0)}); });
    if (!failure.isEmpty())
        report(QStringLiteral("The add-in '%1' reported an error while it was unloaded:\r\n%2")
                   .arg(addin.progId, failure));
    addin.object.reset();
    m_application->addInItems()->removeRemaining(addin.menuItems);
}

void AddinManager::unload(const QString &progId)
{
    const auto found = find(progId);
    if (found == m_loaded.end())
        return;
    // Out of the list first: the add-in's own calls may reach the manager again.
    Loaded addin = std::move(*found);
    m_loaded.erase(found);
    disconnect(addin);
}

void AddinManager::unloadAll()
{
    while (!m_loaded.empty())
        unload(m_loaded.back().progId);
}

void AddinManager::apply(const std::vector<Choice> &choices)
{
    for (const Choice &choice : choices) {
        if (choice.load == isLoaded(choice.progId))
            continue;
        if (choice.load)
            load(choice.progId);
        else
            unload(choice.progId);
        QString reason;
        if (!AddinList::setLoadAtStartup(choice.progId, choice.load && isLoaded(choice.progId),
                                         &reason))
            report(QStringLiteral("The choice for the add-in '%1' could not be saved in %2:\r\n%3")
                       .arg(choice.progId, AddinList::path(), reason));
    }
}

void AddinManager::loadStartupAddins()
{
    QString reason;
    const std::vector<AddinList::Entry> entries = AddinList::read(&reason);
    if (!reason.isEmpty())
        report(QStringLiteral("The list of add-ins could not be read from %1:\r\n%2")
                   .arg(AddinList::path(), reason));
    for (const AddinList::Entry &entry : entries) {
        if (entry.loadAtStartup)
            load(entry.progId);
    }
}

} // namespace tw::host
