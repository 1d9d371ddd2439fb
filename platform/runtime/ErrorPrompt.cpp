#include "platform/runtime/ErrorPrompt.h"

#include "platform/runtime/Logging.h"

namespace tw {

QString ErrorPrompt::text(const QString &procedure, const QString &module, int number,
                          const QString &description)
{
    return QStringLiteral("Error in '") + procedure + QStringLiteral("' in module '") + module +
           QStringLiteral("'\r\nErr: ") + QString::number(number) + QStringLiteral(" - ") +
           description;
}

int ErrorPrompt::ask(const PlatformError &error) const
{
    return m_box.show(text(m_procedure, m_module, error.number(), error.description()), Style);
}

void logIgnoredError(const PlatformError &error)
{
    qCDebug(lcRuntime) << "ignored error" << error.number() << error.description();
}

} // namespace tw
