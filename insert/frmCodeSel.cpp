/*
 * Offers the stored code blocks in a modal list and passes the chosen one's key to the parameters
 * dialog. Display drives the sequence: it keeps the connect object, shows the form, and after Ok
 * reads the selected row, stores its key in slot 1 and opens frmPars, which fetches the key from
 * there. Loading fills the list from the connect object's database, and the buttons only record
 * the outcome in bOk and hide the form. Each stage of Display runs through step, which reports
 * errors.
 */
#include "insert/frmCodeSel.h"

#include "addin/twSnip.h"
#include "data/CodeBlockRows.h"
#include "data/Slots.h"
#include "insert/frmPars.h"
#include "lib/CenterForm.h"
#include "platform/database/Database.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/ListBox.h"
#include "platform/runtime/ErrorPrompt.h"

#include <QPushButton>

namespace tw {

namespace {
constexpr int kHelpContext = 1041;
}

frmCodeSel::frmCodeSel(FormInstances &forms)
    : Form(forms.services(), QStringLiteral("frmCodeSel")), m_forms(forms)
{}

void frmCodeSel::createControls(FormWindow &window)
{
    window.setWindowTitle(QStringLiteral("Insert Code"));
    window.setClientSize({5775, 4335});

    auto *list = window.add<ListBox>(QStringLiteral("lbCodeBlock"), {180, 180, 3825, 3375});
    window.onEvent(list, &ListBox::DblClick, [this] { lbCodeBlock_DblClick(); });

    // Both buttons share this handler; the indexes 0 and 1 given below must match the cases in
    // btnComm_Click.
    const auto click = [this](int index) { btnComm_Click(index); };
    QPushButton *ok = window.addButton(QStringLiteral("btnComm"), 0, QStringLiteral("&Ok"),
                                       {4464, 180, 1128, 444}, click);
    QPushButton *cancel = window.addButton(QStringLiteral("btnComm"), 1, QStringLiteral("&Cancel"),
                                           {4464, 648, 1128, 444}, click);
    window.setDefaultButton(ok);
    window.setCancelButton(cancel);
    window.setTabSequence({list, ok, cancel});
}

ListBox &frmCodeSel::lbCodeBlock()
{
    // The result is dereferenced unchecked, so createControls must have added the list first.
    return *window().findChild<ListBox *>(QStringLiteral("lbCodeBlock"));
}

void frmCodeSel::Form_Load()
{
    bOk = false;
    bActivated = 0;
    fwFill_list();
}

void frmCodeSel::Form_Activate()
{
    // Form_Load sets the flag back to 0, so only the first activation after a load takes the
    // focus.
    if (bActivated == 0) {
        bActivated = 1;
        setFocus();
    }
}

void frmCodeSel::fwFill_list()
{
    setHelpContextId(kHelpContext);
    CenterForm(*this);

    if (!rConnect)
        throw PlatformError(Err::ObjectNotSet);
    std::shared_ptr<dao::Database> db = rConnect->Db();
    if (!db)
        throw PlatformError(Err::ObjectNotSet);
    const std::vector<CodeBlockEntry> entries = CodeBlockRows::listEntries(*db);
    db.reset(); // the connect object stays its owner

    ListBox &list = lbCodeBlock();
    // Filled in one pass, with no repaint until the list is shown.
    list.setUpdatesEnabled(false);
    // Counts rows along with AddItem: the first entry gets index 0, the second 1. Each key must
    // sit on its own text's row, because Display looks it up by ListIndex.
    std::int32_t i = -1;
    for (const CodeBlockEntry &entry : entries) {
        list.AddItem(entry.text);
        ++i;
        list.setItemData(i, entry.id);
    }
    list.setUpdatesEnabled(true);
}

void frmCodeSel::lbCodeBlock_DblClick()
{
    btnComm_Click(0);
}

void frmCodeSel::btnComm_Click(int Index)
{
    switch (Index) {
    case 0:
        // With no row selected the form stays open and bOk keeps its value.
        if (lbCodeBlock().ListIndex() == -1) {
            services().messageBox.show(QStringLiteral("Selezionare un item"),
                                       MsgStyle::OkOnly + MsgStyle::Information);
            return;
        }
        bOk = true;
        // Hidden, not unloaded: Display still has to read the selection from the list.
        hide();
        break;
    case 1:
        bOk = false;
        hide();
        break;
    default:
        break;
    }
}

// One statement of Display under its error handling: false when Display must return now.
bool frmCodeSel::step(const std::function<void()> &statement)
{
    const ErrorPrompt prompt(services().messageBox, QStringLiteral("Display"),
                             QStringLiteral("frmCodeSel"));
    for (;;) {
        int answer = 0;
        try {
            statement();
            return true;
        } catch (...) {
            const PlatformError error = caughtError();
            if (error.number() == Err::ObjectUnloaded) {
                services().messageBox.show(QStringLiteral("Cannot display Insert code dialog"),
                                           MsgStyle::Exclamation, productTitle());
                return false;
            }
            answer = prompt.ask(error);
        }
        // Retry loops and runs the same statement again; any other answer makes Display return at
        // once.
        if (answer != MsgAnswer::Retry)
            return false;
    }
}

void frmCodeSel::Display(const std::shared_ptr<twSnip> &rAppClass)
{
    // Must precede the showing, since fwFill_list raises an error without it.
    rConnect = rAppClass;
    if (!step([this] { showModal(); }))
        return;
    if (bOk) {
        // Declared outside the steps so that each result outlives its lambda, and a Retry repeats
        // only the read that failed.
        std::int32_t i = -1;
        std::int32_t key = 0;
        if (!step([&] { i = lbCodeBlock().ListIndex(); }))
            return;
        if (!step([&] { key = lbCodeBlock().ItemData(i); }))
            return;
        if (!step([&] { StoreSlot(1, Variant(key)); }))
            return;
        if (!step([this] { m_forms.get<frmPars>().Display(rConnect); }))
            return;
        if (!step([this] { m_forms.release<frmPars>(); }))
            return;
    }
    rConnect.reset();
    step([this] { unload(); });
}

} // namespace tw
