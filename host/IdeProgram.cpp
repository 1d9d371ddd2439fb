#include "host/IdeProgram.h"

#include "host/addins/AddinManager.h"
#include "host/addins/RegistryAddinFactory.h"
#include "host/ui/IdeMainWindow.h"

namespace tw::host {

IdeProgram::IdeProgram(MessageBox &messages, AddinFactory &factory)
    : m_window(std::make_unique<IdeMainWindow>(messages, factory))
{}

IdeProgram::IdeProgram(MessageBox &messages, ClassRegistry &registry)
    : m_ownFactory(std::make_unique<RegistryAddinFactory>(registry)),
      m_window(std::make_unique<IdeMainWindow>(messages, *m_ownFactory))
{}

IdeProgram::~IdeProgram()
{
    m_window.reset();
}

void IdeProgram::start(const QString &project)
{
    m_window->show();
    if (!project.isEmpty())
        m_window->openProject(project);
    m_window->addinManager().loadStartupAddins();
}

} // namespace tw::host
