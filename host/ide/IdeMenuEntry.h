#pragma once

class QAction;

namespace tw::host {

// The host's side of an item of the Add-Ins menu: its action in the menu, and how it lets go of
// the add-in's handlers when it leaves the menu.
class IdeMenuEntry
{
public:
    virtual QAction *action() const = 0;
    virtual void detach() = 0;

protected:
    IdeMenuEntry() = default;
    IdeMenuEntry(const IdeMenuEntry &) = default;
    IdeMenuEntry &operator=(const IdeMenuEntry &) = default;
    ~IdeMenuEntry() = default;
};

} // namespace tw::host
