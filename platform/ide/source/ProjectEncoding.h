#pragma once

#include "platform/ide/source/SourceCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tw::vbsource {

// The encoding a component in plain ASCII is written in once it holds other characters: the one
// that most of its project's other components show, as Visual Basic's IDE decides it.
class ProjectEncoding
{
public:
    // From what each component of the project shows (std::nullopt: plain ASCII, nothing):
    // the most shown, Windows-1252 (Visual Basic's own) on a tie or when none shows one.
    static TextEncoding forAscii(const std::vector<std::optional<TextEncoding>> &shown);

    // The encoding the IDE gives the component file `path` when it opens a project file (.vbp)
    // of the file's folder that names it, the first such in name order; a component of it that
    // cannot be read counts for nothing, as the IDE leaves it out. std::nullopt when no project
    // file there names it.
    static std::optional<TextEncoding> ofProjectBeside(const QString &path);
};

} // namespace tw::vbsource
