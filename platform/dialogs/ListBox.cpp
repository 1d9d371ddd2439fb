#include "platform/dialogs/ListBox.h"

#include "platform/runtime/PlatformError.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tw {

namespace {
constexpr int kInvalidPropertyArrayIndex = 381;
constexpr int kItemDataRole = Qt::UserRole;
} // namespace

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // One line per entry: the view need not measure every entry of a long list.
    setUniformItemSizes(true);
}

QListWidgetItem &ListBox::entry(std::int32_t index) const
{
    QListWidgetItem *found = index >= 0 ? item(index) : nullptr;
    if (found == nullptr)
        throw PlatformError(kInvalidPropertyArrayIndex,
                            QStringLiteral("Invalid property array index"));
    return *found;
}

void ListBox::AddItem(const QString &text)
{
    addItem(text);
}

std::int32_t ListBox::ItemData(std::int32_t index) const
{
    return entry(index).data(kItemDataRole).toInt();
}

void ListBox::setItemData(std::int32_t index, std::int32_t value)
{
    entry(index).setData(kItemDataRole, value);
}

QString ListBox::List(std::int32_t index) const
{
    return entry(index).text();
}

std::int32_t ListBox::ListIndex() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : std::int32_t(row(selected.front()));
}

void ListBox::setListIndex(std::int32_t index)
{
    if (index == -1) {
        clearSelection();
        return;
    }
    QListWidgetItem &chosen = entry(index);
    setCurrentItem(&chosen, QItemSelectionModel::ClearAndSelect);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    emit DblClick();
}

void ListBox::keyPressEvent(QKeyEvent *event)
{
    // The view gives the focus frame to the first entry without selecting it; a move from
    // there would skip that entry or, for Home, do nothing.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ListIndex() == -1 && ListCount() > 0 && event->modifiers() == Qt::NoModifier) {
            setListIndex(event->key() == Qt::Key_End ? ListCount() - 1 : 0);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace tw
