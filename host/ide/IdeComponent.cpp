#include "host/ide/IdeComponent.h"

#include "host/ide/IdeLink.h"
#include "host/ide/IdeWorkspace.h"
#include "platform/ide/source/SourceCodec.h"
#include "platform/ide/source/SourceComponent.h"
#include "platform/runtime/PlatformError.h"

#include <QFile>

namespace tw::host {

IdeComponent::IdeComponent(std::weak_ptr<vbsource::SourceComponent> component,
                           std::shared_ptr<IdeLink> link)
    : m_component(std::move(component)), m_link(std::move(link))
{}

void IdeComponent::InsertFile(const QString &fileName)
{
    const auto component = m_component.lock();
    if (!component || !m_link->workspace)
        throw PlatformError(Err::ObjectNotSet);
    QFile file(fileName);
    if (!file.exists())
        throw PlatformError(Err::FileNotFound);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(Err::PathFileAccess);
    const qsizetype position =
        component->insertAfterDeclarations(vbsource::SourceCodec::decodeFile(file.readAll()));
    m_link->workspace->showInsertion(component, position);
}

} // namespace tw::host
