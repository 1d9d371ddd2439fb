/*
 * Lists the drives read once at construction, in the order of m_drives, so that a row of the combo
 * box is also the index of its drive. The lookups in both directions depend on this: entries must
 * not be sorted, inserted or removed on their own.
 */
#include "platform/dialogs/DriveListBox.h"

#include "platform/runtime/PlatformError.h"

#include <QDir>

namespace tw {

namespace {
constexpr int kDeviceUnavailable = 68;
}

DriveListBox::DriveListBox(const DriveProvider &provider, QWidget *parent)
    : QComboBox(parent), m_provider(provider), m_drives(provider.drives())
{
    for (const Drive &d : m_drives.drives())
        addItem(d.label.isEmpty() ? d.rootPath
                                  : QStringLiteral("%1 [%2]").arg(d.rootPath, d.label));
    const int current = m_drives.indexOf(QDir::cleanPath(provider.currentFolder()));
    // Falls back to the first drive when none holds the current folder, and to no choice when the
    // list is empty.
    setCurrentIndex(current >= 0 ? current : (count() > 0 ? 0 : -1));
    connect(this, &QComboBox::currentIndexChanged, this, &DriveListBox::changed);
}

QString DriveListBox::drive() const
{
    const int index = currentIndex();
    return index >= 0 ? m_drives.drives()[std::size_t(index)].rootPath : QString();
}

void DriveListBox::setDrive(const QString &path)
{
    if (path.isEmpty())
        throw PlatformError(kDeviceUnavailable);
    const QString absolute =
        QDir::cleanPath(QDir(m_provider.currentFolder()).absoluteFilePath(path));
    const int index = m_drives.indexOf(absolute);
    if (index < 0)
        throw PlatformError(kDeviceUnavailable);
    // Choosing the drive that is already chosen emits no changed(), as the index stays the same.
    setCurrentIndex(index);
}

QString DriveListBox::currentFolder() const
{
    const int index = currentIndex();
    if (index < 0)
        return m_provider.currentFolder();
    return m_drives.currentFolderOf(m_drives.drives()[std::size_t(index)],
                                    m_provider.currentFolder());
}

} // namespace tw
