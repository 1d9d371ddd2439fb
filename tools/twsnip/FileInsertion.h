#pragma once

#include "platform/ide/source/SourceComponent.h"

#include <QByteArray>
#include <QString>

namespace tw::snip {

// A component file that a fill goes into, loaded and checked before anything else changes.
class FileInsertion
{
public:
    // Loads the component file `path` (.bas, .cls, .frm, .ctl, .pag, .dob or .dsr). A file in
    // plain ASCII takes the encoding that the IDE would give it as a component of a project
    // file (.vbp) of its folder that names it; Windows-1252 when none does. Raises a
    // PlatformError naming the file when it is not a component file, cannot be read or is
    // read-only.
    explicit FileInsertion(const QString &path);
    FileInsertion(const FileInsertion &) = delete;
    FileInsertion &operator=(const FileInsertion &) = delete;

    // Inserts `text` after the declarations section, as the IDE inserts a file into a
    // component, and writes the file (replaced atomically): every other byte stays as it was
    // and the text's lines take the file's own line end. Gives the line of the file (from 1)
    // where the text begins. Raises a PlatformError naming the file when the text cannot be
    // written into it; the file is then as it was.
    int insert(const QString &text);

    // Writes the file back as it was loaded, when a step after insert() failed. Empty when it
    // is so (or was never written), else why it could not be.
    QString restore();

private:
    vbsource::SourceComponent m_component;
    QByteArray m_loaded;
    bool m_written = false;
};

} // namespace tw::snip
