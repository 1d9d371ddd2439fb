#include "FakeDialogs.h"

namespace tw::test {

void FakeDialogs::display(std::int16_t itemCode, const std::shared_ptr<twSnip> &connect)
{
    calls.append(QStringLiteral("display %1").arg(itemCode));
    if (actions.empty())
        return;
    const Action action = std::move(actions.front());
    actions.pop_front();
    action(connect);
}

void FakeDialogs::destroy(std::int16_t itemCode)
{
    calls.append(QStringLiteral("destroy %1").arg(itemCode));
}

} // namespace tw::test
