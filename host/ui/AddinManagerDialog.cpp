#include "host/ui/AddinManagerDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace tw::host {

AddinManagerDialog::AddinManagerDialog(const std::vector<AddinManager::State> &states,
                                       QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("addinManagerDialog"));
    setWindowTitle(tr("Add-In Manager"));
    m_list->setObjectName(QStringLiteral("addinList"));
    for (const AddinManager::State &state : states) {
        auto *item = new QListWidgetItem(state.progId, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(state.loaded ? Qt::Checked : Qt::Unchecked);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);

    auto *label = new QLabel(tr("&Available Add-Ins:"), this);
    label->setBuddy(m_list);
    auto *hint =
        new QLabel(tr("A checked add-in is loaded now and whenever the IDE starts."), this);
    hint->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    resize(420, 280);
}

std::vector<AddinManager::Choice> AddinManagerDialog::choices() const
{
    std::vector<AddinManager::Choice> result;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        result.push_back({item->text(), item->checkState() == Qt::Checked});
    }
    return result;
}

bool AddinManagerDialog::setChecked(const QString &progId, bool load)
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (item->text().compare(progId, Qt::CaseInsensitive) == 0) {
            item->setCheckState(load ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    }
    return false;
}

} // namespace tw::host
