#pragma once

class QWidget;

namespace tw {

// Shows a topic of the program's help file; F1 in a dialog asks for the dialog's help context
// number (0: the contents page). Tests record the requests instead.
class HelpViewer
{
public:
    HelpViewer() = default;
    HelpViewer(const HelpViewer &) = delete;
    HelpViewer &operator=(const HelpViewer &) = delete;
    virtual ~HelpViewer() = default;

    // `parent` is the dialog that asked, so that the help window stays usable beside it.
    virtual void showHelp(int helpContextId, QWidget *parent) = 0;
};

} // namespace tw
