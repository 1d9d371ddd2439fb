#pragma once

namespace tw {

class DriveProvider;
class HelpViewer;
class MessageBox;

// What every form of the program shares: message boxes, the help viewer behind F1, and the
// drives that the drive and folder lists show. The application owns them; forms refer to them.
struct FormServices
{
    MessageBox &messageBox;
    HelpViewer &helpViewer;
    const DriveProvider &drives;
};

} // namespace tw
