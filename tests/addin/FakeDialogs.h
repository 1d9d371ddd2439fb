#pragma once

#include "addin/AddinDialogs.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace tw::test {

// Records Display and destroy calls; each Display runs the next scripted action (or nothing),
// standing in for what the user does in the dialog.
class FakeDialogs final : public AddinDialogs
{
public:
    using Action = std::function<void(const std::shared_ptr<twSnip> &)>;

    void display(std::int16_t itemCode, const std::shared_ptr<twSnip> &connect) override;
    void destroy(std::int16_t itemCode) override;

    FakeDialogs &then(Action action)
    {
        actions.push_back(std::move(action));
        return *this;
    }

    QStringList calls;
    std::deque<Action> actions;
};

} // namespace tw::test
