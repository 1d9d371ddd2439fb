#include "host/IdeProgram.h"

#include "addin/AddinRegistry.h"
#include "host/addins/AddinManager.h"
#include "host/ui/IdeMainWindow.h"
#include "insert/InsertForms.h"

namespace tw::host {

IdeProgram::IdeProgram(MessageBox &messages, const QString &programFolder)
    : m_help(m_helpFile, messages), m_forms(FormServices{messages, m_help, m_drives}),
      m_dialogs(m_forms), m_services{messages, m_dialogs, programFolder, m_helpFile},
      m_factory(m_registry)
{
    registerInsertForms(m_forms, m_insert);
    registerAddinClasses(m_registry, m_services);
    m_window = std::make_unique<IdeMainWindow>(messages, m_factory);
}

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
