#pragma once

#include "platform/dialogs/DriveMap.h"

#include <QComboBox>

namespace tw {

class DriveProvider;

// The drive list: the drives of the machine, one chosen. It starts on the drive of the
// process's current folder.
class DriveListBox final : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveListBox(const DriveProvider &provider, QWidget *parent = nullptr);

    // The chosen drive's root folder; empty when the machine shows no drive.
    QString drive() const;
    // Chooses the drive that holds `path` (only the drive counts). Error 68 when the path is
    // empty or no drive holds it; the choice then stays as it was.
    void setDrive(const QString &path);
    // The current folder of the chosen drive: the process's folder when it lies there, else
    // the drive's root.
    QString currentFolder() const;

signals:
    // The chosen drive changed, by the user or by setDrive.
    void changed();

private:
    const DriveProvider &m_provider;
    DriveMap m_drives;
};

} // namespace tw
