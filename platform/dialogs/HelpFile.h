#pragma once

#include "platform/dialogs/HelpDocument.h"

#include <QString>

#include <variant>

namespace tw {

// The program's help file. The application sets its path when the add-in connects (the
// executable's folder followed by "/twsnip.hlp"); the help viewer reads it whenever help is
// asked for, so a file replaced in the meantime shows its new text.
class HelpFile
{
public:
    HelpFile() = default;
    explicit HelpFile(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    void setPath(QString path) { m_path = std::move(path); }

    // The parsed file, or a message for the user that names the file and says what failed.
    std::variant<HelpDocument, QString> read() const;

private:
    QString m_path;
};

} // namespace tw
