/*
 * Keeps a bound control registered with its data control while both exist; the QPointer reads null
 * once the data control is destroyed, and unbinding is then skipped.
 */
#include "platform/dialogs/DataControlBinding.h"

#include "platform/dialogs/DataControl.h"

namespace tw {

DataControlBinding::DataControlBinding(DataControl *source, QString field)
    : m_source(source), m_field(std::move(field))
{
    if (m_source)
        m_source->bind(*this);
}

DataControl *DataControlBinding::dataSource() const
{
    return m_source;
}

DataControlBinding::~DataControlBinding()
{
    if (m_source)
        m_source->unbind(*this);
}

} // namespace tw
