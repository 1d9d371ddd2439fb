#pragma once

#include "platform/ide/source/ComponentKind.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tw::vbsource {

// A Visual Basic project file (.vbp): "Key=value" lines, of which Form=, Module=, Class=,
// UserControl=, PropertyPage=, UserDocument= and Designer= name the components
// ("Module=Name; path", "Form=path"). The IDE never rewrites it, so every
// other line (references, objects, settings) stays as it is.
class VbpFile
{
public:
    struct Entry
    {
        ComponentKind kind;
        QString name;         // empty when the line gives none
        QString relativePath; // with "/" separators
    };

    static VbpFile parse(const QByteArray &bytes);

    // The path of `relativePath` under `folder`; a file or folder whose name differs in case
    // only is taken when the exact name does not exist, as the project may come from a system
    // whose names ignore case.
    static QString resolve(const QString &folder, const QString &relativePath);

    const std::vector<Entry> &components() const { return m_components; }
    // The project's Name= value (without quotes); empty when there is none.
    const QString &name() const { return m_name; }

private:
    std::vector<Entry> m_components;
    QString m_name;
};

} // namespace tw::vbsource
