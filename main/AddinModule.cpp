#include "main/AddinModule.h"

#include "addin/AddinRegistry.h"
#include "insert/InsertForms.h"

namespace tw {

AddinModule::AddinModule(MessageBox &messages, const QString &programFolder)
    : m_help(m_helpFile, messages), m_forms(FormServices{messages, m_help, m_drives}),
      m_dialogs(m_forms), m_services{messages, m_dialogs, programFolder, m_helpFile}
{
    registerInsertForms(m_forms, m_insert);
}

void AddinModule::registerClasses(ClassRegistry &registry)
{
    registerAddinClasses(registry, m_services);
}

} // namespace tw
