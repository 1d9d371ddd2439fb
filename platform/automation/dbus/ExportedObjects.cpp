/*
 * Keeps a table of exported objects by path, with a second map from object to path so that an
 * object sent again gets the path it already has. add counts a reference for the receiving peer,
 * and release and releasePeer take references back. When the last holder is gone, the entry leaves
 * both maps, which must always change together.
 */
#include "platform/automation/dbus/ExportedObjects.h"

#include "platform/automation/dbus/BusNames.h"
#include "platform/runtime/PlatformError.h"

#include <QStringList>

namespace tw {

QString ExportedObjects::add(const ObjectRef &original,
                             const std::shared_ptr<DispatchObject> &dispatch, const QString &peer)
{
    // The raw pointer is a sound key because the entry's own reference keeps the object alive, so
    // its address cannot be reused while it is listed. For a known object the `dispatch` passed in
    // is ignored.
    if (const auto known = m_byObject.find(original.get()); known != m_byObject.end()) {
        ++m_entries.at(known->second).holders[peer];
        return known->second;
    }
    const QString name = dispatch ? dispatch->interfaceName() : QString();
    const QString path = pathFor(name, m_nextSerial);
    // A null `dispatch` gives an empty name and is refused here too. The serial advances only
    // after this check, so a refused object uses up no number.
    if (name.isEmpty() || !isValidObjectPath(path))
        throw PlatformError(
            Err::TypeMismatch,
            QStringLiteral("Type mismatch: an object of the interface '%1' cannot be "
                           "passed to another process")
                .arg(name.isEmpty() ? QStringLiteral("(none)") : name));
    ++m_nextSerial;
    Entry entry{original, dispatch, path, {{peer, 1}}};
    m_entries.emplace(path, std::move(entry));
    m_byObject.emplace(original.get(), path);
    return path;
}

const ExportedObjects::Entry *ExportedObjects::find(const QString &path) const
{
    const auto found = m_entries.find(path);
    return found == m_entries.end() ? nullptr : &found->second;
}

void ExportedObjects::release(const QString &path, const QString &peer, quint32 count)
{
    const auto found = m_entries.find(path);
    if (found == m_entries.end())
        return;
    auto &holders = found->second.holders;
    const auto holder = holders.find(peer);
    if (holder == holders.end())
        return;
    // With 3 references held, giving back 2 leaves 1; giving back 3 or more removes the holder, so
    // the unsigned count never wraps below zero.
    if (holder->second > count) {
        holder->second -= count;
        return;
    }
    holders.erase(holder);
    if (holders.empty()) {
        // Out of the maps before the object goes: its destructor may reach this table again.
        const ObjectRef keep = found->second.original;
        const std::shared_ptr<DispatchObject> keepDispatch = found->second.dispatch;
        m_byObject.erase(keep.get());
        m_entries.erase(found);
    }
}

void ExportedObjects::releasePeer(const QString &peer)
{
    // Collected first because release may erase entries, which would invalidate the iterator of a
    // loop over the map.
    std::vector<std::pair<QString, quint32>> held;
    for (const auto &[path, entry] : m_entries) {
        if (const auto holder = entry.holders.find(peer); holder != entry.holders.end())
            held.emplace_back(path, holder->second);
    }
    for (const auto &[path, count] : held)
        release(path, peer, count);
}

void ExportedObjects::clear()
{
    // Out of the table before they go: a destructor may reach the table again.
    auto entries = std::move(m_entries);
    m_entries.clear();
    m_byObject.clear();
    entries.clear();
}

bool ExportedObjects::holds(const QString &peer) const
{
    for (const auto &[path, entry] : m_entries) {
        if (entry.holders.count(peer))
            return true;
    }
    return false;
}

QStringList ExportedObjects::childNodes(const QString &path) const
{
    // The closing slash keeps "/ab/1" from counting as a node below "/a".
    const QString prefix = path.endsWith(u'/') ? path : path + u'/';
    QStringList children;
    for (auto it = m_entries.lower_bound(prefix);
         it != m_entries.end() && it->first.startsWith(prefix); ++it) {
        const QString child = it->first.mid(prefix.size()).section(u'/', 0, 0);
        // The map is sorted and valid path characters all sort after the slash, so paths sharing a
        // child are adjacent and comparing with the last name is enough.
        if (children.isEmpty() || children.back() != child)
            children.append(child);
    }
    return children;
}

QString ExportedObjects::pathFor(const QString &interfaceName, quint64 serial)
{
    return QStringLiteral("/%1/%2").arg(QString(interfaceName).replace(u'.', u'/')).arg(serial);
}

QString ExportedObjects::interfaceOf(const QString &path)
{
    QStringList elements = path.split(u'/');
    // "/VBIDE/Application/3" splits into "", "VBIDE", "Application" and "3"; dropping the ends
    // gives "VBIDE.Application". With fewer than four pieces the interface name would have no dot.
    if (elements.size() < 4 || !elements.front().isEmpty())
        return {};
    elements.removeFirst();
    elements.removeLast();
    return elements.join(u'.');
}

} // namespace tw
