#include "editor/EditorSource.h"

#include "data/CodeBlockSources.h"
#include "data/DatabaseLocation.h"
#include "platform/runtime/MessageBox.h"

namespace tw {

EditorSource editorSource(const Variant &folderSetting)
{
    return {DatabaseLocation::databasePath(folderSetting.joinText()), CodeBlockSources::editor()};
}

EditorMessage loadFailedMessage()
{
    // No title of its own: the application's title shows.
    return {QStringLiteral("Error initializing form.Cannot load"), MsgStyle::Exclamation, {}};
}

} // namespace tw
