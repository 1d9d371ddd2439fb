/*
 * Lets the user pick a folder and hands it back as text, with sPath carrying the path in both
 * directions. getPath stores the start path there, loading shows it in the two lists, and Ok
 * overwrites it with the folder list's path. Cancel unloads without touching sPath, so the start
 * path comes back. A change of drive moves the folder list to that drive's current folder.
 */
#include "dialogs/frmGetPath.h"

#include "platform/dialogs/DirListBox.h"
#include "platform/dialogs/DriveListBox.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/system/PathSeparator.h"

#include <QPushButton>

namespace tw {

frmGetPath::frmGetPath(FormInstances &forms) : Form(forms.services(), QStringLiteral("frmGetPath"))
{}

void frmGetPath::createControls(FormWindow &window)
{
    window.setWindowTitle(QStringLiteral("Select path"));
    window.setClientSize({5790, 3120});
    // The picker is not centred: it opens where it was placed.
    window.setClientPosition({2505, 3450});

    const DriveProvider &drives = services().drives;
    auto *dir = window.add<DirListBox>(QStringLiteral("cDir"), {192, 240, 2892, 2400}, drives);
    auto *drive =
        window.add<DriveListBox>(QStringLiteral("cDrive"), {192, 2688, 2892, 288}, drives);
    window.onEvent(drive, &DriveListBox::changed, [this] { cDrive_Change(); });

    const auto click = [this](int index) { btnComm_Click(index); };
    QPushButton *ok = window.addButton(QStringLiteral("btnComm"), 0, QStringLiteral("&Ok"),
                                       {4176, 240, 1548, 396}, click);
    QPushButton *cancel = window.addButton(QStringLiteral("btnComm"), 1, QStringLiteral("&Cancel"),
                                           {4176, 672, 1548, 396}, click);
    window.setDefaultButton(ok);
    window.setCancelButton(cancel);
    window.setTabSequence({ok, cancel, dir, drive});
}

QString frmGetPath::getPath(const QString &vsStartPath, std::optional<bool> vbAddSlash)
{
    // Must be set before the form is shown, because Form_Load reads it to place both lists.
    sPath = vsStartPath;
    showModal();
    // This applies after Cancel too. With "/" as the separator, true turns "/data" into "/data/"
    // and false turns "/data/" into "/data"; an empty path with true becomes "/".
    if (vbAddSlash.has_value()) {
        const bool endsInSeparator = sPath.endsWith(kPathSeparator);
        if (*vbAddSlash && !endsInSeparator)
            sPath += kPathSeparator;
        else if (!*vbAddSlash && endsInSeparator)
            sPath.chop(1);
    }
    // Both buttons have unloaded the form by now, so an error from this second unload is dropped
    // and the path is still returned.
    ignoringErrors([this] { unload(); });
    return sPath;
}

void frmGetPath::Form_Initialize()
{
    bActivated = false;
}

void frmGetPath::Form_Load()
{
    fwShow_path();
}

void frmGetPath::fwShow_path()
{
    // Each list on its own: a path that fails leaves that list on the current drive and folder.
    ignoringErrors([this] { cDrive().setDrive(sPath); });
    // The folder comes after the drive: cDrive_Change puts the folder list on the drive's current
    // folder, and this order lets the folder in sPath win.
    ignoringErrors([this] { cDir().setPath(sPath); });
}

void frmGetPath::Form_Activate()
{
    if (!bActivated) {
        bActivated = true;
        setFocus();
    }
}

void frmGetPath::cDrive_Change()
{
    cDir().setPath(cDrive().currentFolder());
}

void frmGetPath::btnComm_Click(int Index)
{
    switch (Index) {
    case 0:
        // Read before the unload, because cDir() looks the list up in the form's window.
        sPath = cDir().path();
        unload();
        break;
    case 1:
        unload();
        break;
    default:
        break;
    }
}

DirListBox &frmGetPath::cDir()
{
    return *window().findChild<DirListBox *>(QStringLiteral("cDir"));
}

DriveListBox &frmGetPath::cDrive()
{
    return *window().findChild<DriveListBox *>(QStringLiteral("cDrive"));
}

} // namespace tw
