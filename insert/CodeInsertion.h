#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <memory>

namespace tw {

class Clipboard;
class ErrorPrompt;
class MessageBox;
class PendingEvents;
namespace dao {
class DataControlModel;
class Recordset;
} // namespace dao
namespace vbide {
class Application;
}

// The insertion of a code block, as the parameters dialog runs it when one of its insert buttons
// is clicked: the typed values are saved into the block's row, the row's template is filled
// with them and the text goes into the IDE, after the declarations of the selected component
// through a temporary file, or onto the clipboard for a paste at the cursor.
//
// Every failure is reported to the user here: the procedure's Abort/Retry/Ignore prompt (Retry
// runs the failed step again, Abort and Ignore end the insertion), or a message of its own for
// the IDE's refusal and for a temporary file that cannot be deleted. Nothing reaches the caller.
class CodeInsertion
{
public:
    CodeInsertion(MessageBox &messages, Clipboard &clipboard, PendingEvents &events,
                  std::shared_ptr<vbide::Application> ide);

    // `data` is the dialog's data control on the block's row. vbAfterDecl: true inserts after
    // the declarations, false puts the text on the clipboard. True when the text reached its
    // place: the IDE took the file, or the clipboard holds this text (so that a paste pastes
    // it). False when nothing was to be inserted or the insertion ended early.
    bool run(dao::DataControlModel &data, bool vbAfterDecl) const;

    // The values of <#1#> ... <#9#>: "last par1 val" ... "last par8 val", then "module name".
    static std::array<Variant, 9> valuesOf(dao::Recordset &row);
    // The template filled in, every "@" turned into a tab and the tabs expanded to stops four
    // characters apart, in one pass (TemplateText). Raises what the filling raises.
    static QString processedText(const QString &code, const std::array<Variant, 9> &values);
    // The folder of the temporary file, ending in the separator: the variable "temp" (TMPDIR
    // standing in for it), else the system's temporary folder.
    static QString temporaryFolder();

private:
    bool insertAfterDeclarations(const QString &text, const ErrorPrompt &prompt) const;
    bool putOnClipboard(const QString &text, const ErrorPrompt &prompt) const;
    void reportRefusedInsertion(const QString &description) const;

    MessageBox &m_messages;
    Clipboard &m_clipboard;
    PendingEvents &m_events;
    std::shared_ptr<vbide::Application> m_ide;
};

} // namespace tw
