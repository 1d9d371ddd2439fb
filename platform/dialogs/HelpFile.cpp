/*
 * Reads the whole file on every call, so nothing is cached, and turns an open failure or a parse
 * problem into one finished message.
 */
#include "platform/dialogs/HelpFile.h"

#include <QDir>
#include <QFile>

namespace tw {

std::variant<HelpDocument, QString> HelpFile::read() const
{
    const QString shownPath = QDir::toNativeSeparators(m_path);
    QFile file(m_path);
    // The empty path is tested first, so the message says "no file name" instead of a system
    // error.
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot open the help file \"%1\" (%2).")
            .arg(shownPath, m_path.isEmpty() ? QStringLiteral("no file name") : file.errorString());

    auto parsed = HelpDocument::parse(QString::fromUtf8(file.readAll()));
    if (const QString *problem = std::get_if<QString>(&parsed))
        return QStringLiteral("The help file \"%1\" is damaged: %2.").arg(shownPath, *problem);
    return parsed;
}

} // namespace tw
