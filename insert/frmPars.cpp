#include "insert/frmPars.h"

#include "addin/twSnip.h"
#include "data/CodeBlocksTable.h"
#include "data/DatabaseLocation.h"
#include "data/ParameterRows.h"
#include "data/Slots.h"
#include "insert/CodeInsertion.h"
#include "lib/CenterForm.h"
#include "platform/database/Recordset.h"
#include "platform/dialogs/BoundTextBox.h"
#include "platform/dialogs/DataControl.h"
#include "platform/dialogs/FormInstances.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/dialogs/Label.h"
#include "platform/runtime/ErrorPrompt.h"
#include "platform/system/KeySender.h"

#include <QPushButton>

namespace tw {

namespace {

constexpr int kHelpContext = 1042;
constexpr int kModuleRow = 8;
const QString kLabels = QStringLiteral("lblPar");
const QString kBoxes = QStringLiteral("txtPar");

// Gives the focus to the IDE's active form; error 91 where the IDE, its project or its form is
// missing.
void focusActiveForm(vbide::Application *ide)
{
    if (!ide)
        throw PlatformError(Err::ObjectNotSet);
    const auto project = ide->ActiveProject();
    if (!project)
        throw PlatformError(Err::ObjectNotSet);
    const auto form = project->GetActiveForm();
    if (!form)
        throw PlatformError(Err::ObjectNotSet);
    form->SetFocus();
}

} // namespace

frmPars::frmPars(FormInstances &forms, const InsertServices &services)
    : Form(forms.services(), QStringLiteral("frmPars")), m_insert(services)
{}

void frmPars::createControls(FormWindow &window)
{
    window.setWindowTitle(QStringLiteral("Code Pars"));
    window.setClientSize({7950, 4890});

    auto *data = window.add<DataControl>(QStringLiteral("Data1"), {72, 4464, 3468, 300});
    data->setCaption(QStringLiteral("Data1"));
    data->setRecordSource(CodeBlocksTable::name());

    auto *moduleLabel =
        window.add<Label>(FormWindow::arrayItemName(kLabels, kModuleRow), {72, 252, 1632, 228});
    moduleLabel->setCaption(QStringLiteral("Module name"));
    QList<QWidget *> tabs{window.add<BoundTextBox>(FormWindow::arrayItemName(kBoxes, kModuleRow),
                                                   {1728, 216, 4500, 288}, data,
                                                   moduleNameField())};

    // The parameter rows stand in fixed places; only those the block declares are shown.
    for (int i = 0; i < CodeBlock::ParameterCount; ++i) {
        const int step = 324 * i;
        auto *label =
            window.add<Label>(FormWindow::arrayItemName(kLabels, i), {72, 900 + step, 1632, 228});
        label->setVisible(false);
        auto *box = window.add<BoundTextBox>(FormWindow::arrayItemName(kBoxes, i),
                                             {1728, 864 + step, 4500, 288}, data, QString());
        box->setVisible(false);
        tabs.append(box);
    }

    const auto click = [this](int index) { btnComm_Click(index); };
    tabs.append(window.addButton(QStringLiteral("btnComm"), kInsertAfterDeclarations,
                                 QStringLiteral("&Insert after declarations"),
                                 {6732, 108, 1128, 444}, click));
    tabs.append(window.addButton(QStringLiteral("btnComm"), kPasteAtCursor,
                                 QStringLiteral("&Paste at cursor"), {6732, 576, 1128, 444},
                                 click));
    QPushButton *cancel =
        window.addButton(QStringLiteral("btnComm"), kCancel, QStringLiteral("&Cancel"),
                         {6732, 1044, 1128, 444}, click);
    tabs.append(cancel);
    window.setCancelButton(cancel);
    window.setTabSequence(tabs);
}

DataControl &frmPars::Data1()
{
    return *window().findChild<DataControl *>(QStringLiteral("Data1"));
}

BoundTextBox &frmPars::txtPar(int index)
{
    return *window().findChild<BoundTextBox *>(FormWindow::arrayItemName(kBoxes, index));
}

Label &frmPars::lblPar(int index)
{
    return *window().findChild<Label *>(FormWindow::arrayItemName(kLabels, index));
}

void frmPars::Form_Load()
{
    fwInit_params();
    fwInit_data();
    fwInit_controls();
}

void frmPars::Form_QueryUnload(std::int16_t &, int)
{
    // The data control's own handling of what was typed and not saved when its dialog closes.
    ignoringErrors([this] { Data1().validateForUnload(); });
}

void frmPars::Form_Unload(std::int16_t &)
{
    fwDown_controls();
    fwDown_data();
    Data1().release();
}

void frmPars::fwInit_controls()
{
    CenterForm(*this);
    setHelpContextId(kHelpContext);

    if (!rConnect)
        throw PlatformError(Err::ObjectNotSet);
    DataControl &data = Data1();
    const ParametersSource source =
        parametersSource(rConnect->GetSetting(DatabaseLocation::settingsItem()), m_blockKey);
    data.setDatabaseName(source.databaseName);
    data.setRecordSource(source.recordSource);
    data.Refresh();

    const ParameterRows rows = parameterRows(parameterNames(*data.Recordset()));
    for (int i = 0; i < CodeBlock::ParameterCount; ++i) {
        const ParameterRow &row = rows[std::size_t(i)];
        if (row.shown) {
            txtPar(i).setDataField(row.dataField);
            lblPar(i).setCaption(row.caption);
            lblPar(i).setVisible(true);
            txtPar(i).setVisible(true);
        } else if (row.boxText) {
            txtPar(i).setText(*row.boxText);
        }
    }
    // Again, so that the boxes bound just now show their stored values.
    data.Refresh();
}

void frmPars::btnComm_Click(int Index)
{
    // A failed or empty insertion still closes the dialog, as a successful one does.
    bTextOnClipboard = false;
    if (Index == kInsertAfterDeclarations)
        fwLt_insertCode(true);
    else if (Index == kPasteAtCursor)
        bTextOnClipboard = fwLt_insertCode(false);
    nButton = std::int16_t(Index);
    hide();
}

bool frmPars::fwLt_insertCode(bool vbAfterDecl)
{
    return CodeInsertion(services().messageBox, m_insert.clipboard, m_insert.events, m_ide)
        .run(Data1().model(), vbAfterDecl);
}

void frmPars::Display(const std::shared_ptr<twSnip> &rAppClass)
{
    rConnect = rAppClass;
    // The program-wide cells and IDE reference are read here, once, for this use of the dialog.
    m_blockKey = FetchSlot(1);
    m_ide = gVBInst;
    showModal();
    // Without this insertion's text on the clipboard the keystroke would paste whatever the
    // clipboard held before into the user's code.
    if (nButton == kPasteAtCursor && bTextOnClipboard) {
        // The paste lands wherever the focus is: a failed focus change does not stop it.
        ignoringErrors([this] { focusActiveForm(m_ide.get()); });
        m_insert.keys.sendKeystroke(Qt::Key_V, Qt::ControlModifier);
    }
    rConnect.reset();
    m_ide.reset();
    unload();
}

} // namespace tw
