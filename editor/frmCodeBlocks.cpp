#include "editor/frmCodeBlocks.h"

#include "addin/twSnip.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "editor/BlockValidation.h"
#include "editor/CodeBlocksIcon.h"
#include "editor/EditorSource.h"
#include "lib/CenterForm.h"
#include "platform/database/DataAction.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/BoundCheckBox.h"
#include "platform/dialogs/BoundMultiLineTextBox.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/DataControl.h"
#include "platform/dialogs/DialogFonts.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/Label.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/MessageBox.h"

#include <QPushButton>

namespace tw {

namespace {

constexpr int kHelpContext = 1043;
constexpr std::array<int, 8> kParRowTops{1188, 1512, 1836, 2160, 2520, 2844, 3168, 3492};

// Runs one init routine of the load: an error ends the routine, and the load goes on with the
// next one. True when the routine ran through.
template <typename Routine> bool initStep(const char *name, Routine &&routine) noexcept
{
    try {
        routine();
        return true;
    } catch (...) {
        const PlatformError error = caughtError();
        qCWarning(lcDialogs) << "frmCodeBlocks:" << name << "failed:" << error.number()
                             << error.description();
    }
    return false;
}

} // namespace

frmCodeBlocks::frmCodeBlocks(FormInstances &forms)
    : Form(forms.services(), QStringLiteral("frmCodeBlocks"))
{}

void frmCodeBlocks::createControls(FormWindow &window)
{
    window.setWindowTitle(QStringLiteral("CodeBlocks"));
    window.setWindowIcon(codeBlocksIcon());
    window.setClientSize({7965, 6045});

    // The data control comes first: the boxes bind to it as they are made.
    Data1 = window.add<DataControl>(QStringLiteral("Data1"), {72, 5724, 2352, 300});
    Data1->setCaption(QStringLiteral("Data1"));
    Data1->setRecordSource(CodeBlocksTable::name()); // replaced at load
    Data1->setEofAction(DataControl::EofAction::AddNew);
    Data1->setBofAction(DataControl::BofAction::MoveFirst);
    Data1->onValidate([this](int &Action, bool &Save) { Data1_Validate(Action, Save); });
    Data1->onReposition([this] { Data1_Reposition(); });
    Data1->onError([this](const PlatformError &error, bool &retry) { Data1_Error(error, retry); });

    window.add<Label>(QStringLiteral("Label1"), {36, 180, 1524, 264})
        ->setCaption(QStringLiteral("Description"));
    description = window.add<BoundTextBox>(QStringLiteral("description"), {1620, 180, 3108, 288},
                                           Data1.data(), CodeBlocksTable::description());
    Text2 = window.add<BoundMultiLineTextBox>(QStringLiteral("Text2"), {36, 612, 4728, 4980},
                                              Data1.data(), CodeBlocksTable::code());
    // A template is code: its indentation and columns line up only in a fixed-pitch font.
    Text2->setFont(codeFont(window.scale()));
    Check1 = window.add<BoundCheckBox>(QStringLiteral("Check1"), {4824, 648, 1524, 336},
                                       QStringLiteral("&Has params"), Data1.data(),
                                       CodeBlocksTable::fields());
    for (int i = 0; i < CodeBlocksTable::ParameterCount; ++i) {
        const int top = kParRowTops[std::size_t(i)];
        window
            .add<Label>(FormWindow::arrayItemName(QStringLiteral("Label2"), i),
                        {4824, top + 36, 948, 264})
            ->setCaption(QStringLiteral("Par %1").arg(i + 1));
        txtPar[std::size_t(i)] = window.add<BoundTextBox>(
            FormWindow::arrayItemName(QStringLiteral("txtPar"), i), {5868, top, 2064, 300},
            Data1.data(), CodeBlocksTable::par(i + 1));
    }

    const auto click = [this](int Index) { btnComm_Click(Index); };
    QPushButton *ok = window.addButton(QStringLiteral("btnComm"), 0, QStringLiteral("&Ok"),
                                       {6732, 36, 1200, 444}, click);
    QPushButton *cancelEditing =
        window.addButton(QStringLiteral("btnComm"), 1, QStringLiteral("&Cancel Editing"),
                         {6732, 504, 1200, 444}, click);
    window.setDefaultButton(cancelEditing); // Enter; no button answers Esc

    QList<QWidget *> order{ok, description};
    for (const QPointer<BoundTextBox> &box : txtPar)
        order << box.data();
    order << Check1.data() << Text2.data() << cancelEditing;
    window.setTabSequence(order);
}

void frmCodeBlocks::Display(const std::shared_ptr<twSnip> &rAppClass)
{
    rConnect = rAppClass;
    // A load that failed has shown its message and unloaded: the show's error is expected.
    ignoringErrors([this] { showModal(); });
    rConnect.reset();
    ignoringErrors([this] { unload(); });
}

void frmCodeBlocks::Form_Load()
{
    bool failed = !initStep("fwInit_params", [this] { fwInit_params(); });
    failed = !initStep("fwInit_data", [this] { fwInit_data(); }) || failed;
    failed = !initStep("fwInit_controls", [this] { fwInit_controls(); }) || failed;
    if (failed) {
        ignoringErrors([this] {
            const EditorMessage message = loadFailedMessage();
            services().messageBox.show(message.text, message.style, message.title);
        });
        ignoringErrors([this] { unload(); });
    }
}

void frmCodeBlocks::fwInit_params() {}

void frmCodeBlocks::fwInit_data()
{
    bNewRecord = false;
    bKeepOpen = false;
}

void frmCodeBlocks::fwInit_controls()
{
    CenterForm(*this);
    setHelpContextId(kHelpContext);
    if (!rConnect)
        throw PlatformError(Err::ObjectNotSet);
    const EditorSource source =
        editorSource(rConnect->GetSetting(DatabaseLocation::settingsItem()));
    Data1->setDatabaseName(source.databaseName);
    Data1->setRecordSource(source.recordSource);
    Data1->Refresh();
}

void frmCodeBlocks::Form_QueryUnload(std::int16_t &Cancel, int)
{
    // The data control validates the current row before the request is decided, so that a
    // failed validation has set bKeepOpen by now. A row that passes is saved here; one that
    // cannot be saved keeps the dialog open with what was typed (or, after a retry of a write
    // conflict, with the other user's values).
    if (Data1 && !Data1->validateForUnload())
        bKeepOpen = true;
    if (bKeepOpen) {
        bKeepOpen = false;
        Cancel = -1;
    }
}

void frmCodeBlocks::Form_Unload(std::int16_t &Cancel)
{
    form_unload(Cancel);
    if (Cancel == 0 && Data1)
        Data1->release(); // the data control's own connection goes with the dialog
}

void frmCodeBlocks::form_unload(std::int16_t &)
{
    fwDown_controls();
    fwDown_data();
}

void frmCodeBlocks::fwDown_controls() {}

void frmCodeBlocks::fwDown_data() {}

void frmCodeBlocks::btnComm_Click(int Index)
{
    switch (Index) {
    case 0:
        unload();
        break;
    case 1:
        fwCancel_editing();
        break;
    default:
        break;
    }
}

void frmCodeBlocks::fwCancel_editing()
{
    bCancelEdit = true;
    int mode = dao::EditMode::None;
    ignoringErrors([&] { mode = Data1->EditMode(); });
    switch (cancelEditing(mode)) {
    case CancelEditing::ReloadControls:
        ignoringErrors([this] { Data1->UpdateControls(); });
        break;
    case CancelEditing::LeaveNewRow:
        // Leaving the new row by code: the data control drops it, whatever was typed.
        ignoringErrors([this] { Data1->Recordset()->MoveLast(); });
        break;
    case CancelEditing::Nothing:
        break;
    }
    bCancelEdit = false;
}

void frmCodeBlocks::Data1_Validate(int &Action, bool &)
{
    const BlockValidation answer =
        validateBlock(bCancelEdit, Data1->EditMode(), Action, Variant(description->text()));
    if (answer.message)
        services().messageBox.show(answer.message->text, answer.message->style,
                                   answer.message->title);
    if (answer.focusDescription)
        description->setFocus();
    Action = answer.action;
    // The flags are only ever raised here; the reposition and the close request lower them.
    if (answer.keepOpen)
        bKeepOpen = true;
    if (answer.newRecord)
        bNewRecord = true;
}

void frmCodeBlocks::Data1_Error(const PlatformError &error, bool &retry)
{
    const ErrorPrompt prompt(services().messageBox, QStringLiteral("Data1_Error"),
                             QStringLiteral("frmCodeBlocks"));
    retry = prompt.ask(error) == MsgAnswer::Retry;
}

void frmCodeBlocks::Data1_Reposition()
{
    if (stampsNewRow(bCancelEdit, bNewRecord)) {
        Data1->Recordset()->setCollect(CodeBlocksTable::env(), Variant(kListedEnv));
        bNewRecord = false;
    }
}

} // namespace tw
