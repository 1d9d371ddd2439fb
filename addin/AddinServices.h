#pragma once

#include <QString>

namespace tw {

class AddinDialogs;
class HelpFile;
class MessageBox;

// What the add-in needs from the program around it: the message boxes, the dialogs and the
// program's help file. One per process; the connect objects refer to it.
struct AddinServices
{
    MessageBox &messages;
    AddinDialogs &dialogs;
    // The folder of the executable: the help file lies beside it or in the data folder installed
    // with it.
    QString programFolder;
    // The program's help file, set at connection; the dialogs' F1 reads it.
    HelpFile &helpFile;
};

} // namespace tw
