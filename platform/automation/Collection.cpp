#include "platform/automation/Collection.h"

#include "platform/runtime/PlatformError.h"

namespace tw {

void Collection::add(Variant item, const std::optional<QString> &key)
{
    if (key && findKey(*key))
        throw PlatformError(Err::KeyAlreadyAssociated);
    m_items.push_back({key, std::move(item)});
}

Variant Collection::item(const Variant &indexOrKey) const
{
    return m_items[positionOf(indexOrKey)].value;
}

void Collection::remove(const Variant &indexOrKey)
{
    m_items.erase(m_items.begin() + std::ptrdiff_t(positionOf(indexOrKey)));
}

void Collection::replace(const Variant &indexOrKey, Variant item)
{
    m_items[positionOf(indexOrKey)].value = std::move(item);
}

std::size_t Collection::positionOf(const Variant &indexOrKey) const
{
    if (indexOrKey.type() == Variant::Type::String) {
        if (const auto found = findKey(indexOrKey.toText()))
            return *found;
        throw PlatformError(Err::InvalidCall);
    }
    if (!indexOrKey.isNumeric())
        throw PlatformError(Err::TypeMismatch);
    const std::int32_t position = indexOrKey.toLong();
    if (position < 1 || position > count())
        throw PlatformError(Err::SubscriptOutOfRange);
    return std::size_t(position - 1);
}

std::optional<std::size_t> Collection::findKey(const QString &key) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const auto &k = m_items[i].key;
        if (k && k->compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

} // namespace tw
