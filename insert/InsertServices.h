#pragma once

namespace tw {

class Clipboard;
class KeySender;
class PendingEvents;

// The platform services that the insertion and the parameters dialog use besides the message
// boxes: the clipboard, the paste keystroke and the processing of pending events. The program
// owns them; registerInsertForms hands them to the dialogs.
struct InsertServices
{
    Clipboard &clipboard;
    KeySender &keys;
    PendingEvents &events;
};

} // namespace tw
