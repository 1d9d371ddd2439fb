#pragma once

#include "platform/runtime/Object.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <optional>
#include <vector>

namespace tw {

// The runtime's keyed collection: items in the order they were added, each with an optional
// string key found without regard to case. An index argument that is a number addresses an item
// by position (1 for the first); a string addresses it by key. A key that is not there raises
// error 5, a position out of range error 9, a key added twice error 457.
class Collection : public Object
{
public:
    int count() const { return int(m_items.size()); }

    void add(Variant item, const std::optional<QString> &key = std::nullopt);
    Variant item(const Variant &indexOrKey) const;
    void remove(const Variant &indexOrKey);
    // Replaces the value of an existing item in place, keeping its key and position.
    void replace(const Variant &indexOrKey, Variant item);

private:
    struct Entry
    {
        std::optional<QString> key;
        Variant value;
    };

    std::size_t positionOf(const Variant &indexOrKey) const;
    std::optional<std::size_t> findKey(const QString &key) const;

    std::vector<Entry> m_items;
};

} // namespace tw
