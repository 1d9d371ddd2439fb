/*
 * Lays out four arrow buttons around a caption and passes row moves on to m_model. A click runs
 * one of the move methods, which hands the model's move to handlingErrors as a function so that it
 * can be run again after an error; validateForUnload takes the same path. The arrows are drawn to
 * fit the buttons, so each resize draws them anew.
 */
#include "platform/dialogs/DataControl.h"

#include "platform/database/DataAction.h"
#include "platform/dialogs/Form.h"
#include "platform/dialogs/FormWindow.h"
#include "platform/runtime/ErrorPrompt.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <optional>

namespace tw {

namespace {

enum Glyph { First, Previous, Next, Last };

// The arrows of the four buttons, drawn for the button's size: a triangle pointing the way of
// the move, with a bar before it for the first and last row.
QIcon navigationIcon(Glyph glyph, int side)
{
    const int size = std::max(side, 8);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x20));

    // For size 20 the triangle is 10 high and 8 deep and the bar 2 wide. With the gap of 1 the
    // total is 11, so drawing starts at x = 4.5: for First the bar ends at 6.5 and the triangle
    // runs from 7.5 to 15.5, leaving 4.5 on the right as well.
    const qreal h = size * 0.5; // height of the triangle
    const qreal w = h * 0.8;    // its depth
    const qreal bar = std::max(1.5, size * 0.1);
    const qreal top = (size - h) / 2;
    const bool left = glyph == First || glyph == Previous;
    const bool withBar = glyph == First || glyph == Last;
    const qreal total = w + (withBar ? bar + 1 : 0);
    qreal x = (size - total) / 2;

    if (withBar && left) {
        painter.drawRect(QRectF(x, top, bar, h));
        x += bar + 1;
    }
    QPainterPath triangle;
    if (left) {
        triangle.moveTo(x + w, top);
        triangle.lineTo(x, top + h / 2);
        triangle.lineTo(x + w, top + h);
    } else {
        triangle.moveTo(x, top);
        triangle.lineTo(x + w, top + h / 2);
        triangle.lineTo(x, top + h);
    }
    triangle.closeSubpath();
    painter.drawPath(triangle);
    if (withBar && !left)
        painter.drawRect(QRectF(x + w + 1, top, bar, h));
    return QIcon(pixmap);
}

} // namespace

DataControl::DataControl(QWidget *parent) : QWidget(parent)
{
    m_first = addButton(QStringLiteral("btnFirst"), First, &DataControl::moveFirst);
    m_previous = addButton(QStringLiteral("btnPrevious"), Previous, &DataControl::movePrevious);
    m_next = addButton(QStringLiteral("btnNext"), Next, &DataControl::moveNext);
    m_last = addButton(QStringLiteral("btnLast"), Last, &DataControl::moveLast);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_caption->setFrameShape(QFrame::Box);
    m_caption->setIndent(4);
    m_caption->setAutoFillBackground(true);
    m_caption->setBackgroundRole(QPalette::Base);
    // Must come after the buttons and the caption are made, since layoutParts uses them without a
    // null check.
    layoutParts();
}

DataControl::~DataControl()
{
    m_model.release();
}

QToolButton *DataControl::addButton(const QString &name, int glyph, bool (DataControl::*moveTo)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    // Kept on the button so that layoutParts can tell which arrow to draw again at a new size.
    button->setProperty("glyph", glyph);
    // The focus stays in the bound box the user was editing, as with the classic control.
    button->setFocusPolicy(Qt::NoFocus);
    const auto run = [this, moveTo] { (this->*moveTo)(); };
    // The window is looked up once, while the control is being constructed: its parent must
    // already be inside the form window for the clicks to run as form events. Moving the control
    // later does not change the connection.
    if (auto *formWindow = qobject_cast<FormWindow *>(window()))
        formWindow->onEvent(button, &QToolButton::clicked, run);
    else
        connect(button, &QToolButton::clicked, this, [run] { ignoringErrors(run); });
    return button;
}

QString DataControl::Caption() const
{
    return m_caption->text();
}

void DataControl::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

// Repeats the move until it returns, the handler declines a retry, or recovery ends it. A false
// from the move itself, such as a cancelled validation, is returned at once and is no error.
bool DataControl::handlingErrors(const std::function<bool()> &move)
{
    for (;;) {
        std::optional<PlatformError> failed;
        try {
            return move();
        } catch (...) {
            if (!m_onError)
                throw;
            failed = caughtError();
        }
        // Reset on each pass, so a handler that leaves it alone ends the move. The handler and
        // recoverFrom run outside the try: an error raised by either goes to the caller and is not
        // offered to the handler again.
        bool retry = false;
        m_onError(*failed, retry);
        if (!retry)
            return false;
        if (m_model.recoverFrom(*failed))
            return false; // the other user's values are shown: the user decides anew
    }
}

bool DataControl::moveFirst()
{
    return handlingErrors([this] { return m_model.moveFirst(); });
}

bool DataControl::movePrevious()
{
    return handlingErrors([this] { return m_model.movePrevious(); });
}

bool DataControl::moveNext()
{
    return handlingErrors([this] { return m_model.moveNext(); });
}

bool DataControl::moveLast()
{
    return handlingErrors([this] { return m_model.moveLast(); });
}

// An error answered without a retry also gives false, just like a cancelled validation, so the
// caller cannot tell the two apart by the result.
bool DataControl::validateForUnload()
{
    return handlingErrors([this] { return m_model.validateCurrent(dao::DataAction::Unload); });
}

void DataControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

// Square buttons at both ends, two on each side, and the caption filling the middle.
void DataControl::layoutParts()
{
    const int h = height();
    // A fifth of the width at most, so that the caption keeps at least as much room as one button.
    // At 200 x 20 the buttons are 20 wide and the caption 120; at 60 x 20 they shrink to 12, keep
    // the full height, and the caption gets 12.
    const int side = std::min(h, width() / 5);
    const int b = std::max(side, 1);
    m_first->setGeometry(0, 0, b, h);
    m_previous->setGeometry(b, 0, b, h);
    m_next->setGeometry(width() - 2 * b, 0, b, h);
    m_last->setGeometry(width() - b, 0, b, h);
    m_caption->setGeometry(2 * b, 0, std::max(width() - 4 * b, 0), h);
    for (QToolButton *button : {m_first, m_previous, m_next, m_last}) {
        const int icon = std::max(std::min(b, h) - 4, 6);
        button->setIconSize(QSize(icon, icon));
        button->setIcon(navigationIcon(Glyph(button->property("glyph").toInt()), icon));
    }
}

} // namespace tw
