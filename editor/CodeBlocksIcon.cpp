#include "editor/CodeBlocksIcon.h"

#include <QPainter>
#include <QPixmap>

namespace tw {

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0); // drawn on a 32 x 32 grid

    const QColor outline(0x1f, 0x3b, 0x5c);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(QColor(0x9c, 0xc3, 0xe6));
    p.drawRoundedRect(QRectF(9.5, 2.5, 20, 22), 2.5, 2.5); // the block behind
    p.setBrush(QColor(0xfb, 0xfb, 0xf5));
    p.drawRoundedRect(QRectF(2.5, 7.5, 20, 22), 2.5, 2.5); // the block in front

    // Lines of code, indented as a template's "@" marks indent them.
    p.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 13), QPointF(17, 13));
    p.drawLine(QPointF(9, 18), QPointF(15, 18));
    p.drawLine(QPointF(6, 23), QPointF(12, 23));
    // The placeholder mark of a parameter.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x7a, 0x1f));
    p.drawEllipse(QPointF(18.5, 22.5), 3.0, 3.0);
    return pixmap;
}

} // namespace

QIcon codeBlocksIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace tw
