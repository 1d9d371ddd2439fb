#pragma once

#include "host/addins/AddinManager.h"

#include <QDialog>

#include <vector>

class QListWidget;

namespace tw::host {

// The Add-In Manager: the add-ins that VB.INI lists, each with a check box that loads it (and
// keeps loading it at start-up) or unloads it when the dialog is closed with OK.
class AddinManagerDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit AddinManagerDialog(const std::vector<AddinManager::State> &states,
                                QWidget *parent = nullptr);

    // One choice per listed add-in, in list order.
    std::vector<AddinManager::Choice> choices() const;
    // Checks or clears the box of the add-in; false when it is not listed.
    bool setChecked(const QString &progId, bool load);

    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list;
};

} // namespace tw::host
