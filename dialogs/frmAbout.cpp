/*
 * Builds a small modal box with one label and one Ok button. createControls makes the label
 * without text, Form_Load fills it from the product title and the version macros, and Ok unloads
 * the form.
 */
#include "dialogs/frmAbout.h"

#include "lib/CenterForm.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/Label.h"
#include "platform/runtime/MessageBox.h"

#include <QPushButton>

namespace tw {

frmAbout::frmAbout(FormInstances &forms) : Form(forms.services(), QStringLiteral("frmAbout")) {}

void frmAbout::createControls(FormWindow &window)
{
    window.setClientSize({4230, 3705});

    auto *label = window.add<Label>(QStringLiteral("Label1"), {648, 252, 3072, 1956});
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    window.addLine(QStringLiteral("Line1"), {660, 2250}, {3720, 2250});

    QPushButton *ok = window.addButton(QStringLiteral("btnComm"), QStringLiteral("&Ok"),
                                       {1476, 3168, 1344, 408}, [this] { btnComm_Click(); });
    window.setDefaultButton(ok);
    window.setTabSequence({ok});
}

void frmAbout::Display(const std::shared_ptr<twSnip> &)
{
    showModal();
}

void frmAbout::Form_Initialize()
{
    bActivated = false;
}

void frmAbout::Form_Load()
{
    CenterForm(*this);
    setCaption(QStringLiteral("About ") + productTitle());
    // The name must match the one given to the label in createControls, since the found pointer is
    // used directly. With major 2, minor 1 and revision 7 the label shows the title, then "Version
    // 2.1", then "Revision 7".
    window()
        .findChild<Label *>(QStringLiteral("Label1"))
        ->setCaption(productTitle() + QStringLiteral("\r\n") +
                     QStringLiteral("Version %1.%2").arg(TW_VERSION_MAJOR).arg(TW_VERSION_MINOR) +
                     QStringLiteral("\r\n") +
                     QStringLiteral("Revision %1").arg(TW_VERSION_REVISION));
}

void frmAbout::Form_Activate()
{
    // Only the first activation after Form_Initialize sets the focus; coming back from another
    // window leaves it alone.
    if (!bActivated) {
        bActivated = true;
        setFocus();
    }
}

void frmAbout::btnComm_Click()
{
    unload();
}

} // namespace tw
