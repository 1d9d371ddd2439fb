#pragma once

#include <QListWidget>

#include <cstdint>

namespace tw {

// A list box: entries in the order they are added, each with a 32-bit item data, one entry
// selected at most. ListIndex is the selected entry, -1 when none is (an entry that only has
// the focus frame is not selected). A double-click anywhere in the list, on an entry or not,
// is a DblClick. With no entry selected, the first movement key selects an entry (End the
// last, the others the first), whichever entry carries the focus frame.
class ListBox final : public QListWidget
{
    Q_OBJECT

public:
    explicit ListBox(QWidget *parent = nullptr);

    void AddItem(const QString &text);
    std::int32_t ListCount() const { return std::int32_t(count()); }
    // Raises 381 (invalid property array index) outside 0 .. ListCount() - 1.
    std::int32_t ItemData(std::int32_t index) const;
    void setItemData(std::int32_t index, std::int32_t value);
    QString List(std::int32_t index) const;
    std::int32_t ListIndex() const;
    // -1 clears the selection.
    void setListIndex(std::int32_t index);

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QListWidgetItem &entry(std::int32_t index) const;
};

} // namespace tw
