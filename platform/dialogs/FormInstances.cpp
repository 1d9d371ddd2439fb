#include "platform/dialogs/FormInstances.h"

#include <algorithm>
#include <vector>

namespace tw {

FormInstances::~FormInstances()
{
    std::vector<Entry *> alive;
    for (auto &[type, e] : m_entries)
        if (e.instance)
            alive.push_back(&e);
    std::sort(alive.begin(), alive.end(),
              [](const Entry *a, const Entry *b) { return a->created > b->created; });
    for (Entry *e : alive) {
        const std::shared_ptr<Form> gone = std::move(e->instance);
        e->instance.reset();
    }
}

} // namespace tw
