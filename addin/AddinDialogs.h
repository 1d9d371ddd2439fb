#pragma once

#include <cstdint>
#include <memory>

namespace tw {

class twSnip;

// The dialogs that the connect object and its menu handlers open, through their Display entry
// and each dialog's default instance. The widget implementation lives with the dialogs; tests
// substitute a recording one.
class AddinDialogs
{
public:
    virtual ~AddinDialogs() = default;

    // Display of the dialog of a menu item code (1 Insert Code, 2 CodeBlocks, 3 Options,
    // 4 About) on its default instance, with the connect object; returns when it was closed.
    virtual void display(std::int16_t itemCode, const std::shared_ptr<twSnip> &connect) = 0;
    // Destroys the default instance of that dialog, so that the next command starts afresh.
    virtual void destroy(std::int16_t itemCode) = 0;
};

} // namespace tw
