#pragma once

#include "platform/automation/Dispatch.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace tw {

// The objects of this process that other processes hold, by path, each kept alive while a peer
// holds it. A peer holds an object once for every time the object was sent to it, and gives back
// as many as it received in one Release, so that a Release crossing a new reference on the wire
// never frees an object the peer has just been sent. References that a peer passes on to a third
// process are counted for the peer alone.
class ExportedObjects
{
public:
    struct Entry
    {
        ObjectRef original;                       // what this process's code knows
        std::shared_ptr<DispatchObject> dispatch; // how calls reach it
        QString path;
        std::map<QString, quint32> holders; // peer's unique name -> references sent to it
    };

    // The path of `original` (exported on first use, `dispatch` calling it), counted as sent to
    // `peer` once more. Error 13 when the object has no interface name to be reached by.
    QString add(const ObjectRef &original, const std::shared_ptr<DispatchObject> &dispatch,
                const QString &peer);
    // The entry at `path`, or nothing.
    const Entry *find(const QString &path) const;
    // `peer` gives back `count` references to the object at `path`; unknown paths and counts
    // beyond what the peer holds are ignored (a third process may pass references on).
    void release(const QString &path, const QString &peer, quint32 count);
    // A peer that left the bus holds nothing any more.
    void releasePeer(const QString &peer);
    // Lets every object go, as the connection closes.
    void clear();
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    bool holds(const QString &peer) const;
    // The names of the nodes right below `path` on the way to exported objects, in order
    // ("twSnipvault32" below "/", "1" below "/twSnipvault32/twSnip"): the child nodes that
    // introspection lists, so that a client can walk the tree.
    QStringList childNodes(const QString &path) const;

    // "/VBIDE/Application/3": the interface's name with "/" for ".", then a serial number, so
    // that a caller knows the interface of every path it is given.
    static QString pathFor(const QString &interfaceName, quint64 serial);
    // The interface named in such a path; empty for a path of another form.
    static QString interfaceOf(const QString &path);

private:
    std::map<QString, Entry> m_entries;           // by path
    std::map<const Object *, QString> m_byObject; // identity: one path per object
    quint64 m_nextSerial = 1;
};

} // namespace tw
