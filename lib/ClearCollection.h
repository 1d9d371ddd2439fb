#pragma once

namespace tw {

// Empties `collection` by removing the item at position 1 as often as it held items when the
// call began. Works with anything that offers count() and remove(position); errors of a removal
// reach the caller.
template <typename Collection> void ClearCollection(Collection &collection)
{
    const auto count = collection.count();
    for (decltype(+count) i = 0; i < count; ++i)
        collection.remove(1);
}

} // namespace tw
