/*
 * Shows one folder as an indented list: its ancestors from the drive's root, itself, then its
 * subfolders. Double-click and Enter both lead through open to setPath, which checks the folder,
 * stores it in m_path and has fill rebuild the list from it. Highlighting another entry leaves
 * m_path alone.
 */
#include "platform/dialogs/DirListBox.h"

#include "platform/dialogs/DriveMap.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/PlatformError.h"
#include "platform/system/PathSeparator.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace tw {

namespace {

QString indent(int level)
{
    return QString(level * 2, u' ');
}

} // namespace

DirListBox::DirListBox(const DriveProvider &provider, QWidget *parent)
    : QListWidget(parent), m_provider(provider)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, &DirListBox::open);
    // The current folder may be gone or unreadable; the list then starts at the file system's
    // root.
    try {
        setPath(provider.currentFolder());
    } catch (const PlatformError &) {
        setPath(QDir::rootPath());
    }
}

void DirListBox::setPath(const QString &folder)
{
    if (folder.isEmpty())
        throw PlatformError(Err::PathNotFound);
    const QString absolute =
        QDir::cleanPath(QDir(m_provider.currentFolder()).absoluteFilePath(folder));
    if (!QFileInfo(absolute).isDir())
        throw PlatformError(Err::PathNotFound);
    // Setting the same folder again still rereads its subfolders but emits nothing. The signal
    // comes last, so that its receivers find the new path and the new list.
    const bool moved = absolute != m_path;
    m_path = absolute;
    fill();
    if (moved)
        emit changed();
}

QString DirListBox::highlightedPath() const
{
    const QListWidgetItem *item = currentItem();
    return item != nullptr ? item->data(PathRole).toString() : QString();
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QListWidgetItem *item = currentItem()) {
            open(item);
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

void DirListBox::open(QListWidgetItem *item)
{
    if (item == nullptr)
        return;
    // Copied because setPath refills the list, which deletes the item; neither open nor its
    // callers may use the item after that.
    const QString target = item->data(PathRole).toString();
    try {
        setPath(target);
    } catch (const PlatformError &) {
        // The folder went away since the list was filled: show what is there now.
        qCInfo(lcDialogs) << "folder no longer there:" << target;
        fill();
    }
}

void DirListBox::fill()
{
    // A path on no known drive is shown from the file system's root.
    const std::optional<Drive> drive = DriveMap(m_provider.drives()).driveOf(m_path);
    const QString root = drive ? drive->rootPath : QDir::rootPath();

    QStringList chain{root};
    // With / as separator, the root /media/disk and the path /media/disk/a/b give the names a and
    // b, and the chain /media/disk, /media/disk/a, /media/disk/a/b. The chain is one entry longer
    // than the names, hence names[level - 1] below.
    const QStringList names = m_path.mid(root.size()).split(kPathSeparator, Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QString &parent = chain.constLast();
        chain.append(parent.endsWith(kPathSeparator) ? parent + name
                                                     : parent + kPathSeparator + name);
    }

    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QListWidgetItem *opened = nullptr;
    for (int level = 0; level < chain.size(); ++level) {
        const QString &folder = chain[level];
        const QString shown = level == 0 ? folder : names[level - 1];
        auto *item = new QListWidgetItem(openIcon, indent(level) + shown, this);
        item->setData(PathRole, folder);
        opened = item;
    }
    const QDir dir(m_path);
    const QStringList children = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                               QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString &child : children) {
        // One level deeper than the opened folder: after a chain of 3 (levels 0 to 2) the
        // subfolders are indented by 6 spaces.
        auto *item = new QListWidgetItem(closedIcon, indent(int(chain.size())) + child, this);
        item->setData(PathRole, dir.filePath(child));
    }
    // Not null, since the chain holds at least the root; its last entry is the opened folder.
    setCurrentItem(opened);
}

} // namespace tw
