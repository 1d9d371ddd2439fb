#pragma once

namespace tw {
class MessageBox;
}

namespace tw::host {

class IdeWorkspace;

// What the IDE's automation objects share. Add-ins may hold these objects after the window is
// gone (the application object for the life of the program), so the window detaches itself
// here and the objects then raise errors instead of reaching it.
struct IdeLink
{
    IdeWorkspace *workspace = nullptr;
    MessageBox *messages = nullptr;
    // Add-in menu commands now running; a command's modal dialogs run inside its count.
    int runningCommands = 0;
};

} // namespace tw::host
