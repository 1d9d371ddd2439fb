#pragma once

#include "editor/BlockValidation.h"
#include "platform/runtime/Variant.h"

#include <QString>

namespace tw {

// Where the CodeBlocks editor's data control looks: the database file and the record source.
struct EditorSource
{
    QString databaseName;
    QString recordSource;

    friend bool operator==(const EditorSource &, const EditorSource &) = default;
};

// The folder setting ("db path") followed directly by the database file name, nothing
// inserted, and every listed block of the table.
EditorSource editorSource(const Variant &folderSetting);

// The message of a load that failed; the dialog then unloads.
EditorMessage loadFailedMessage();

} // namespace tw
