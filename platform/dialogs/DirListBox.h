#pragma once

#include <QListWidget>

namespace tw {

class DriveProvider;

// The folder list: the chain of folders from the drive's root down to the opened folder, the
// opened folder highlighted, then its subfolders. A double-click or Enter opens the
// highlighted folder; only the opened folder is the list's path.
class DirListBox final : public QListWidget
{
    Q_OBJECT

public:
    // Item data role that holds an entry's full path.
    static constexpr int PathRole = Qt::UserRole + 1;

    explicit DirListBox(const DriveProvider &provider, QWidget *parent = nullptr);

    // The opened folder: absolute, without a trailing separator except for the root.
    const QString &path() const { return m_path; }
    // Opens `folder` (relative to the process's current folder when relative). Error 76 when
    // it is empty or not a folder; the list then stays as it was.
    void setPath(const QString &folder);
    // The folder of the highlighted entry, empty when none is highlighted.
    QString highlightedPath() const;

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(QListWidgetItem *item);
    void fill();

    const DriveProvider &m_provider;
    QString m_path;
};

} // namespace tw
