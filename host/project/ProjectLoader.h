#pragma once

#include "host/project/Project.h"

#include <QStringList>

#include <memory>

namespace tw::host {

// Opens a project from a .vbp file or from a folder of component files (.bas, .cls, .frm,
// .ctl, .pag, .dob, .dsr).
class ProjectLoader
{
public:
    struct Result
    {
        std::shared_ptr<Project> project; // nullptr when the path itself cannot be opened
        // One line per file that could not be opened ("Module2.bas: the file was not found");
        // the other components are open.
        QStringList problems;
    };

    static Result open(const QString &path);

private:
    static Result openProjectFile(const QString &path);
    static Result openFolder(const QString &path);
};

} // namespace tw::host
