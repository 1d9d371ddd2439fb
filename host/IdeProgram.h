#pragma once

#include "host/addins/AddinFactory.h"

#include <QString>

#include <memory>

namespace tw {
class ClassRegistry;
class MessageBox;
} // namespace tw

namespace tw::host {

class IdeMainWindow;

// The IDE as twsnip-ide runs it: the main window, creating add-ins by ProgID from `factory`
// (or in this process from `registry`), which must outlive it. The window (which unloads the
// add-ins) is destroyed first.
class IdeProgram
{
public:
    IdeProgram(MessageBox &messages, AddinFactory &factory);
    IdeProgram(MessageBox &messages, ClassRegistry &registry);
    ~IdeProgram();
    IdeProgram(const IdeProgram &) = delete;
    IdeProgram &operator=(const IdeProgram &) = delete;

    // Shows the window, opens `project` (a .vbp file or a folder) when one is given and loads
    // the add-ins that VB.INI marks for start-up.
    void start(const QString &project = {});

    IdeMainWindow &window() const { return *m_window; }

private:
    std::unique_ptr<AddinFactory> m_ownFactory;
    std::unique_ptr<IdeMainWindow> m_window;
};

} // namespace tw::host
